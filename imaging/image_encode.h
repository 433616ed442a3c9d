#pragma once
// Encoding JPEG files from decoded pixels.
#include <windows.h>
#include <wincodec.h>

#include "imaging/image_decode.h"

// Writes image, a 32-bit top-down DIB section as DecodeImageFile gives, as a JPEG file
// at path (of any length) with quality, clamped to 0..100 for the encoder (the caller's
// setting is left as it is). The pixels go to the encoder from the bitmap's own memory
// a strip of rows at a time: encoding copies no whole image. factory may be null.
// S_OK only when every step, the final commit included, succeeded; otherwise the
// failed step's result, and the file may be missing or partial: the caller removes it.
// The image stays the caller's.
HRESULT EncodeJpegFile(IWICImagingFactory* factory, HBITMAP image, const wchar_t* path,
                       int quality);

// Re-encodes the first frame of the image file at path, scaled down to the limits as
// DecodeImageFile does and composed over white, as a JPEG file at jpegPath with
// quality, without a whole decoded bitmap: the pixels go from the decoder to the
// encoder a strip of rows at a time, and limits.reserve is asked for one strip.
// frameSize, when not null, receives the frame's own size. Both paths may be of any
// length; factory may be null. S_OK only when every step, every strip's read and the
// final commit included, succeeded; otherwise the failed step's result, and the file
// may be missing or partial: the caller removes it.
HRESULT EncodeJpegFromImageFile(IWICImagingFactory* factory, const wchar_t* path,
                                const DecodeLimits& limits, FrameSize* frameSize,
                                const wchar_t* jpegPath, int quality);
