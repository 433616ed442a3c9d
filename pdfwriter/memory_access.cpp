/*
 * Serves a caller's bytes as a file: the access carries the span's address to the callback, which
 * copies each block straight from it.
 */
#include "pdfwriter/memory_access.h"

#include <cstring>

int ReadMemorySpanBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    const MemorySpan& span = *static_cast<const MemorySpan*>(param);
    // The 64-bit sum cannot wrap: position 4294967295 with size 2 would give 1 in 32 bits and
    // pass.
    if (uint64_t(position) + size > span.size)
        return 0;
    // memcpy must not get a null pointer, even for zero bytes.
    if (size > 0)
        std::memcpy(buffer, span.data + position, size);
    return 1;
}

FPDF_FILEACCESS MemorySpanAccess(const MemorySpan& span)
{
    FPDF_FILEACCESS access{};
    access.m_FileLen = span.size > UINT32_MAX ? UINT32_MAX : uint32_t(span.size);
    access.m_GetBlock = ReadMemorySpanBlock;
    access.m_Param = const_cast<MemorySpan*>(&span);
    return access;
}
