#pragma once
// An image file's frame read a strip of rows at a time, scaled to the limits and
// composed over white, for the encoders that stream it: no whole decoded bitmap.
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <vector>

#include "imaging/image_decode.h"

// Rows in one strip, the most ReadImageStrip gives at a time.
constexpr UINT kImageStripRows = 64;

struct ImageStrips {
    Microsoft::WRL::ComPtr<IWICImagingFactory> ownFactory;   // when none was given
    ImageSource image;
    UINT width = 0;       // of the picture as read, after any scaling
    UINT height = 0;
    std::vector<BYTE> strip;
};

// Opens frame frameIndex of the image file at path (of any length) as strips, scaled
// to the limits as DecodeImageFile does, and claims one strip of limits.reserve.
// factory may be null. The result of the first step that failed.
HRESULT OpenImageStrips(IWICImagingFactory* factory, const wchar_t* path, UINT frameIndex,
                        const DecodeLimits& limits, ImageStrips& strips);

// Reads rows top .. top + rows - 1 (at most kImageStripRows) composed over white:
// pixels points at the first, stride bytes apart, valid until the next read. A strip
// that cannot be read (a file cut short) gives the decoder's failure.
HRESULT ReadImageStrip(ImageStrips& strips, UINT top, UINT rows, const BYTE*& pixels,
                       size_t& stride);

// A bitmap already decoded, read as strips in place.
struct SectionStrips {
    const BYTE* bits = nullptr;
    size_t stride = 0;
    UINT width = 0;
    UINT height = 0;
};

// Opens image, a top-down 32-bit DIB section as CreateTopDownSection makes, as strips,
// once GDI has finished drawing into it; false for any other bitmap or none.
bool OpenSectionStrips(HBITMAP image, SectionStrips& strips);

// Points pixels at row top of the section and gives its stride; any number of rows
// from there lies in place. Never fails.
HRESULT ReadSectionStrip(const SectionStrips& strips, UINT top, const BYTE*& pixels,
                         size_t& stride);
