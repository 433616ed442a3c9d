#pragma once
// A file in memory behind FPDF_FILEACCESS that records how a reader reads it, for the
// tests of the bounded readers: every request outside the file, of zero bytes, of
// more than a block or going back before an earlier one is noted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pdfwriter/pdf_writer.h"

struct RecordedFile {
    std::vector<unsigned char> bytes;
    int failFromCall = -1;   // every call from this one on fails
    int calls = 0;
    bool outOfBounds = false;
    bool backwards = false;
    uint32_t largestRequest = 0;
    uint64_t readEnd = 0;    // the end of the last request
};

inline int GetRecordedFileBlock(void* param, uint32_t position, unsigned char* buffer,
                                uint32_t size)
{
    RecordedFile& file = *static_cast<RecordedFile*>(param);
    const int call = file.calls++;
    if (size == 0 || uint64_t(position) + size > file.bytes.size()) {
        file.outOfBounds = true;
        return 0;
    }
    if (position < file.readEnd)
        file.backwards = true;
    file.readEnd = uint64_t(position) + size;
    file.largestRequest = std::max(file.largestRequest, size);
    if (file.failFromCall >= 0 && call >= file.failFromCall)
        return 0;
    std::memcpy(buffer, file.bytes.data() + position, size);
    return 1;
}

inline FPDF_FILEACCESS RecordedFileAccess(RecordedFile& file)
{
    FPDF_FILEACCESS access{};
    access.m_FileLen = uint32_t(file.bytes.size());
    access.m_GetBlock = GetRecordedFileBlock;
    access.m_Param = &file;
    return access;
}

// Each request inside the file, front to back, in blocks of at most 64 KiB.
inline void ExpectBoundedReads(const RecordedFile& file)
{
    EXPECT_FALSE(file.outOfBounds);
    EXPECT_FALSE(file.backwards);
    EXPECT_LE(file.largestRequest, 64u * 1024);
}
