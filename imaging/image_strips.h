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
