#pragma once
// What the harnesses that save a document share: image data the save may read again
// through m_Reopen (changed in between, at the harness's choice), and the saved file
// kept in memory. A read outside the data or a reopen of data not closed aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdfwriter/pdf_writer.h"

struct SavedFuzzFile {
    std::vector<unsigned char> bytes;
    bool open = false;
};

inline int GetSavedFuzzBlock(void* param, uint32_t position, unsigned char* buffer,
                             uint32_t size)
{
    const SavedFuzzFile& file = *static_cast<const SavedFuzzFile*>(param);
    if (size == 0 || uint64_t(position) + size > file.bytes.size())
        std::abort();
    std::memcpy(buffer, file.bytes.data() + position, size);
    return 1;
}

// The data as they are at the save.
inline int ReopenSavedFuzzFile(void* source, FPDF_FILEACCESS* access)
{
    SavedFuzzFile& file = *static_cast<SavedFuzzFile*>(source);
    if (file.open)
        std::abort();   // every reopen is closed before the next
    file.open = true;
    access->m_FileLen = static_cast<uint32_t>(file.bytes.size());
    access->m_GetBlock = GetSavedFuzzBlock;
    access->m_Param = &file;
    return 1;
}

inline void CloseSavedFuzzFile(void* param)
{
    static_cast<SavedFuzzFile*>(param)->open = false;
}

// An access reading file, referring to it for the save when byReference.
inline FPDF_FILEACCESS SavedFuzzFileAccess(SavedFuzzFile& file, bool byReference)
{
    FPDF_FILEACCESS access{static_cast<uint32_t>(file.bytes.size()), GetSavedFuzzBlock, &file};
    if (byReference) {
        access.m_Reopen = ReopenSavedFuzzFile;
        access.m_Close = CloseSavedFuzzFile;
        access.m_Source = &file;
    }
    return access;
}

// Changes the data between the load and the save: 1 one byte longer, 2 one shorter,
// 3 the first byte flipped; anything else leaves them.
inline void ChangeBeforeSave(SavedFuzzFile& file, unsigned change)
{
    switch (change) {
    case 1: file.bytes.push_back(0); break;
    case 2: if (!file.bytes.empty()) file.bytes.pop_back(); break;
    case 3: if (!file.bytes.empty()) file.bytes[0] ^= 0x01; break;
    default: break;
    }
}

// The saved file in memory; base comes first, so the callback finds the record.
struct FuzzSink {
    FPDF_FILEWRITE base;
    std::string bytes;
};

inline int WriteToFuzzSink(FPDF_FILEWRITE* self, const void* data, uint32_t size)
{
    reinterpret_cast<FuzzSink*>(self)->bytes.append(static_cast<const char*>(data), size);
    return size > 0;
}
