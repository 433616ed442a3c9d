#pragma once
// The JPEG frame-header walk of the writer, public so that a caller can measure and
// admit a file exactly as the writer will when it loads it, and the walk through a
// whole file that tells a whole JPEG from a cut or forged one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdfwriter/pdf_writer.h"

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;        // 1, 3 or 4
    bool adobe = false;        // an Adobe APP14 marker: 4-component data are stored inverted
    uint32_t headerLength = 0; // the leading bytes the walk looked at to decide
};

// Walks the markers of the data of fileAccess from SOI up to the scan and fills
// info. True only for an 8-bit baseline, extended or progressive JPEG with 1, 3 or 4
// components and a size above zero, read without error. Reads front to back through
// m_GetBlock in blocks of at most 64 KiB, never past m_FileLen; the bytes read are
// left in header (at least info.headerLength of them). May throw std::bad_alloc.
bool ReadJpegHeader(const FPDF_FILEACCESS& fileAccess, std::vector<unsigned char>& header,
                    JpegInfo& info);

// As ReadJpegHeader, then reads the rest of the file too: bytes holds the whole file
// (undefined on false).
bool ReadJpegFile(const FPDF_FILEACCESS& fileAccess, std::vector<unsigned char>& bytes,
                  JpegInfo& info);

// Walks the whole JPEG file behind fileAccess, its entropy-coded data included, to
// its first EOI, and sets jpegLength to the bytes from SOI through that EOI (what
// follows, such as a phone's appended video, is not part of the JPEG). True only
// when ReadJpegHeader accepts the file, its header ends at a scan, every scan and
// every marker between them is sound (no second frame, no second SOI), the walk
// reaches EOI, and the scans hold at least one bit for each 8 x 8 block of each
// component of the frame, fewer than any Huffman-coded JPEG of that frame can hold.
// info is then what ReadJpegHeader gives; on false it is cleared and jpegLength is 0.
// Reads front to back through m_GetBlock in blocks of at most 64 KiB, never past
// m_FileLen, in constant memory. May throw std::bad_alloc.
bool WalkWholeJpeg(const FPDF_FILEACCESS& fileAccess, JpegInfo& info, uint32_t& jpegLength);

// The FNV-1a hash of size bytes, continued from hash (start with kJpegHashSeed): it
// proves at save time that a referenced file's header is the one admitted.
constexpr uint64_t kJpegHashSeed = 14695981039346656037ull;
uint64_t HashJpegBytes(uint64_t hash, const unsigned char* bytes, size_t size);
