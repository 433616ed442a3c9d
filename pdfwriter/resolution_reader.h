#pragma once
// The physical resolution an image file states (the JFIF density or Exif resolution
// of a JPEG, the pHYs chunk of a PNG, the resolution tags of a TIFF), and the page
// size it gives. Bounded readers of untrusted bytes; portable C++17.
#include <cstddef>

#include "pdfwriter/pdf_writer.h"

// Dots per inch along the stored pixel rows (x) and columns (y), before any
// orientation turn: a quarter turn swaps them. stated is false when the file gives no
// usable resolution, and then both are 0.
struct ImageResolution {
    bool stated = false;
    double xDpi = 0.0;
    double yDpi = 0.0;
};

// A resolution is taken only when both axes lie in this range, ends included.
constexpr double kMinimumDpi = 10.0;
constexpr double kMaximumDpi = 10000.0;

// The resolution of the JPEG behind fileAccess, from the markers between SOI and SOS:
// the first Exif APP1 segment's IFD0 XResolution and YResolution (RATIONAL) with its
// ResolutionUnit (2 inch, the default when absent; 3 centimetre), else the first JFIF
// APP0 segment's density (units 1 per inch, 2 per centimetre). Exif wins when both are
// usable: a JFIF density is often an encoder's default, an Exif resolution what the
// scanner or camera stated. An unusable Exif leaves the JFIF density in force.
ImageResolution ReadJpegResolution(const FPDF_FILEACCESS& fileAccess);
// The resolution of the PNG behind fileAccess: its pHYs chunk (unit 1, per metre)
// before the first IDAT, its CRC correct.
ImageResolution ReadPngResolution(const FPDF_FILEACCESS& fileAccess);
// The resolution of page frameIndex (0 the first) of the TIFF behind fileAccess, in
// either byte order, classic or BigTIFF: that IFD's XResolution, YResolution and
// ResolutionUnit, read as in Exif. A page past the end of the IFD chain, as
// tiff_directories.h rules it (a link back, an offset outside the file, the page cap),
// is not there.
ImageResolution ReadTiffResolution(const FPDF_FILEACCESS& fileAccess, unsigned frameIndex = 0);

// Whichever of the three the file's signature names (frameIndex counts only for a
// TIFF); not stated for any other file.
ImageResolution ReadImageResolution(const FPDF_FILEACCESS& fileAccess, unsigned frameIndex = 0);
// The same for a file held in memory, data[0 .. size); one past 4 GiB is not stated.
ImageResolution ReadImageResolution(const unsigned char* data, size_t size,
                                    unsigned frameIndex = 0);

// Each reader above reads nothing outside its file: it never asks m_GetBlock for a
// byte at or past m_FileLen, stops at the first read that fails, and answers not
// stated for anything absent, malformed or cut short, or with an axis outside the
// range. May throw std::bad_alloc.

struct PointSize {
    double width;
    double height;
};

// The size in points of an image of width x height stored pixels: pixels x 72 / dpi
// along each axis when resolution is stated with both axes in range, one point a
// pixel otherwise.
PointSize ImagePointSize(unsigned width, unsigned height, const ImageResolution& resolution);
