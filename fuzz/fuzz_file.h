#pragma once
// A harness's input as a file behind FPDF_FILEACCESS, for the readers that take one.
// Any read that is empty, larger than a 64 KiB block, or reaches outside the input
// aborts the run, so libFuzzer reports the input that made it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pdfwriter/pdf_writer.h"

struct FuzzFile {
    const uint8_t* data;
    size_t size;
};

inline int GetFuzzBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    const FuzzFile& file = *static_cast<const FuzzFile*>(param);
    if (size == 0 || size > 64 * 1024 || uint64_t(position) + size > file.size)
        std::abort();
    std::memcpy(buffer, file.data + position, size);
    return 1;
}

// An access reading file, which must outlive it.
inline FPDF_FILEACCESS FuzzFileAccess(FuzzFile& file)
{
    return FPDF_FILEACCESS{static_cast<uint32_t>(file.size), GetFuzzBlock, &file};
}
