#pragma once
#include <windows.h>

// Decodes the first frame of the image file at path into a 32-bit BGRA, top-down DIB
// section of the image's full size (stride width x 4). Null on any failure.
// The caller owns the bitmap and deletes it with DeleteObject.
HBITMAP DecodeImageFile(const wchar_t* path);

// Writes image as a JPEG file at path with the quality of appState.settings, clamped
// to 0..100 for the encoder (the setting itself is left as it is).
// Reports nothing; a failure can leave no file or a partial one. The image stays the caller's.
void EncodeJpegFile(HBITMAP image, const wchar_t* path);
