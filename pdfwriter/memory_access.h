#pragma once
// Bytes in memory served as a file through FPDF_FILEACCESS, so that the readers of
// files can read what is already at hand. Portable C++17.
#include <cstddef>
#include <cstdint>

#include "pdfwriter/pdf_writer.h"

// A span of bytes the caller owns and keeps alive while an access reads it.
struct MemorySpan {
    const unsigned char* data;
    size_t size;
};

// m_GetBlock over the MemorySpan that param points at: copies the size bytes from
// position into buffer and answers 1, or answers 0 when any of them lies outside the
// span. An access may claim an m_FileLen beyond the span (a file of which only the
// first bytes are in memory): reads past the span then fail.
int ReadMemorySpanBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size);

// An access reading span, with m_FileLen the span's size, or 4 GiB - 1 for a longer
// span (m_FileLen has 32 bits): those first bytes read as the whole file. It holds a
// pointer to span, which must outlive it.
FPDF_FILEACCESS MemorySpanAccess(const MemorySpan& span);
