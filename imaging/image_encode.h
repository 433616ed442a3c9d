#pragma once
// Encoding JPEG files from decoded pixels, with libjpeg-turbo's encoder (4:4:4 chroma
// from quality 90, 4:2:0 below).
#include <windows.h>

// Writes image, a 32-bit top-down DIB section as DecodeImageFile gives, as a JPEG file
// at path (of any length) with quality, clamped to 0..100 for the encoder (the caller's
// setting is left as it is). The pixels go to the encoder from the bitmap's own memory
// a strip of rows at a time: encoding copies no whole image. S_OK only when the file is
// complete; otherwise the failed step's result (E_INVALIDARG for no 32-bit section),
// and no file is left. The image stays the caller's.
HRESULT EncodeJpegFile(HBITMAP image, const wchar_t* path, int quality);
