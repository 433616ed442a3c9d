#pragma once
// Reading JPEG data for an image object: the frame header that PDF readers need
// in the image dictionary, and the bytes themselves. Internal to the writer.
#include <vector>

#include "pdfwriter/pdf_writer.h"

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;   // 1, 3 or 4
    bool adobe = false;   // an Adobe APP14 marker: 4-component data are stored inverted
};

// Reads the whole file of fileAccess into bytes, through m_GetBlock in blocks and
// never past m_FileLen, and fills info. False (bytes then undefined, info partly
// filled) unless the data are an 8-bit baseline, extended or progressive JPEG with
// 1, 3 or 4 components and a size above zero, or when a read answers 0.
// May throw std::bad_alloc.
bool ReadJpegFile(const FPDF_FILEACCESS& fileAccess, std::vector<unsigned char>& bytes,
                  JpegInfo& info);
