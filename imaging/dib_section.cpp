/*
 * Creates bitmaps whose pixels the program can address directly, and reads back the description of
 * one, turning away bitmaps of another depth or without pixel memory.
 */
#include "imaging/dib_section.h"

#include <cstdint>

HBITMAP CreateTopDownSection(UINT width, UINT height, void** pixels)
{
    // The bitmap header and the image size in it are 32-bit.
    const uint64_t size = uint64_t(width) * height * 4;
    // 65536 x 16384 x 4 is 2^32, one over the limit; 32-bit arithmetic would wrap it to 0.
    if (size == 0 || size > UINT32_MAX)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = -LONG(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

bool GetTopDownSection(HBITMAP image, DIBSECTION& section)
{
    // For a bitmap that is no DIB section GetObjectW fills in just a BITMAP, so the returned size
    // tells them apart.
    return image && GetObjectW(image, sizeof section, &section) == int(sizeof section) &&
           section.dsBm.bmBits != nullptr && section.dsBm.bmBitsPixel == 32 &&
           section.dsBm.bmWidth > 0 && section.dsBm.bmHeight > 0;
}
