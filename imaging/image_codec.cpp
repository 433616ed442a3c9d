#include "imaging/image_codec.h"

HBITMAP DecodeImageFile(const wchar_t*) { return nullptr; }
void EncodeJpegFile(HBITMAP, const wchar_t*) {}
