#pragma once
// The EXIF orientation of a JPEG: how its stored pixels are to be turned or flipped
// for display. Bounded readers of untrusted bytes; portable C++17.
#include <cstddef>

#include "pdfwriter/pdf_writer.h"

// The orientation, 1 to 8, in an APP1 payload (the bytes after the segment's length
// field, starting with "Exif\0\0"): IFD0's entry 0x0112 of type SHORT and count 1,
// in either byte order. 1 when segment is no Exif payload, or any offset, count or
// value lies out of bounds. Reads nothing outside segment[0 .. length).
int ReadExifOrientation(const unsigned char* segment, size_t length);

// The orientation of the JPEG file behind fileAccess: the first Exif APP1 segment
// met while walking the markers from SOI to SOS. 1 when there is none, the data are
// no JPEG, or a read fails. Never asks m_GetBlock for bytes past m_FileLen.
// May throw std::bad_alloc.
int ReadJpegOrientation(const FPDF_FILEACCESS& fileAccess);
// The same for a JPEG held in memory, data[0 .. size).
int ReadJpegOrientation(const unsigned char* data, size_t size);
