#pragma once
// Encoding JPEG files from decoded pixels, with libjpeg-turbo's encoder (4:4:4 chroma
// from quality 90, 4:2:0 below).
#include <windows.h>
#include <wincodec.h>

#include "imaging/image_decode.h"

// Writes image, a 32-bit top-down DIB section as DecodeImageFile gives, as a JPEG file
// at path (of any length) with quality, clamped to 0..100 for the encoder (the caller's
// setting is left as it is). The pixels go to the encoder from the bitmap's own memory
// a strip of rows at a time: encoding copies no whole image. S_OK only when the file is
// complete; otherwise the failed step's result (E_INVALIDARG for no 32-bit section),
// and no file is left. The image stays the caller's.
HRESULT EncodeJpegFile(HBITMAP image, const wchar_t* path, int quality);

// Re-encodes the first frame of the image file at path, scaled down to the limits as
// DecodeImageFile does and composed over white, as a JPEG file at jpegPath with
// quality, without a whole decoded bitmap: the pixels go from the decoder to the
// encoder a strip of rows at a time, and limits.reserve is asked for one strip.
// frameSize, when not null, receives the frame's own size. Both paths may be of any
// length; factory (for the decoder) may be null. S_OK only when every step, every
// strip's read included, succeeded; otherwise the failed step's result, and no file is
// left.
HRESULT EncodeJpegFromImageFile(IWICImagingFactory* factory, const wchar_t* path,
                                const DecodeLimits& limits, FrameSize* frameSize,
                                const wchar_t* jpegPath, int quality);
// The same for frame frameIndex (0 the first) of a file of several pages.
HRESULT EncodeJpegFromImageFile(IWICImagingFactory* factory, const wchar_t* path,
                                UINT frameIndex, const DecodeLimits& limits,
                                FrameSize* frameSize, const wchar_t* jpegPath, int quality);
