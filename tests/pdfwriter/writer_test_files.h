#pragma once
// What the writer's tests read from and write to: data in memory behind
// FPDF_FILEACCESS, copied or referenced, a WriteBlock sink, and the files a test
// leaves for the host-side readers (tests/pdfwriter/check_writer.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdfwriter/pdf_writer.h"

namespace writer_test {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadFixture(const std::string& name)
{
    std::ifstream stream("fixtures/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream stream(path, std::ios::binary);
    stream << text;
}

// m_GetBlock over bytes in memory; records every request and can fail from a given
// call on.
struct MemoryFile {
    Bytes bytes;
    int failFromCall = -1;
    int calls = 0;
    bool outOfBounds = false;   // a request of zero bytes or past the end
    uint32_t largestRequest = 0;
};

inline int GetMemoryBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    MemoryFile& file = *static_cast<MemoryFile*>(param);
    const int call = file.calls++;
    if (file.failFromCall >= 0 && call >= file.failFromCall)
        return 0;
    if (size == 0 || uint64_t(position) + size > file.bytes.size()) {
        file.outOfBounds = true;
        return 0;
    }
    file.largestRequest = std::max(file.largestRequest, size);
    std::memcpy(buffer, file.bytes.data() + position, size);
    return 1;
}

inline FPDF_FILEACCESS AccessTo(MemoryFile& file)
{
    FPDF_FILEACCESS access{};
    access.m_FileLen = static_cast<uint32_t>(file.bytes.size());
    access.m_GetBlock = GetMemoryBlock;
    access.m_Param = &file;
    return access;
}

// A WriteBlock that keeps the file in memory and can fail at a given call.
struct MemorySink {
    FPDF_FILEWRITE fileWrite{1, WriteMemoryBlock};
    std::string bytes;
    std::vector<uint32_t> blockSizes;
    int failAtCall = -1;
    bool calledAfterFailure = false;

    static int WriteMemoryBlock(FPDF_FILEWRITE* self, const void* data, uint32_t size)
    {
        MemorySink& sink = *reinterpret_cast<MemorySink*>(self);
        const int call = static_cast<int>(sink.blockSizes.size());
        sink.blockSizes.push_back(size);
        if (sink.failAtCall >= 0 && call > sink.failAtCall)
            sink.calledAfterFailure = true;
        if (call == sink.failAtCall)
            return 0;
        sink.bytes.append(static_cast<const char*>(data), size);
        return 1;
    }
};

inline std::string Save(FPDF_DOCUMENT document)
{
    MemorySink sink;
    EXPECT_TRUE(FPDF_SaveAsCopy(document, &sink.fileWrite, 0));
    return sink.bytes;
}

// Saves, closes and leaves NAME.pdf with its checks for the host-side readers.
inline void SaveForReaders(FPDF_DOCUMENT document, const std::string& name,
                           const std::vector<std::string>& checks)
{
    WriteFile(name + ".pdf", Save(document));
    FPDF_CloseDocument(document);
    std::string lines;
    for (const std::string& check : checks)
        lines += check + "\n";
    WriteFile(name + ".args", lines);
}

// Image data that stay in their file: m_Reopen hands the writer this record's bytes
// as they are at the save, which a test may change after the load.
struct ReferencedFile {
    MemoryFile file;
    bool reopenFails = false;
    int reopens = 0;
    int closes = 0;

    FPDF_FILEACCESS Access()
    {
        FPDF_FILEACCESS access = AccessTo(file);
        access.m_Reopen = Reopen;
        access.m_Close = Close;
        access.m_Source = this;
        return access;
    }

    static int Reopen(void* source, FPDF_FILEACCESS* access)
    {
        ReferencedFile& self = *static_cast<ReferencedFile*>(source);
        ++self.reopens;
        if (self.reopenFails)
            return 0;
        access->m_FileLen = uint32_t(self.file.bytes.size());
        access->m_GetBlock = GetBlock;
        access->m_Param = &self;
        return 1;
    }

    static int GetBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
    {
        return GetMemoryBlock(&static_cast<ReferencedFile*>(param)->file, position, buffer, size);
    }

    static void Close(void* param) { ++static_cast<ReferencedFile*>(param)->closes; }
};

}  // namespace writer_test
