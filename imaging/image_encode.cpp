/*
 * Hands the encoder pointers straight into the section's memory, so image must outlive the call,
 * with nothing drawing into it until the write returns.
 */
#include "imaging/image_encode.h"

#include "imaging/image_strips.h"
#include "imaging/jpeg_encoder.h"

HRESULT EncodeJpegFile(HBITMAP image, const wchar_t* path, int quality)
{
    SectionStrips strips;
    if (!OpenSectionStrips(image, strips))
        return E_INVALIDARG;
    auto readStrip = [&](UINT top, UINT, const BYTE*& pixels, size_t& stride) {
        return ReadSectionStrip(strips, top, pixels, stride);
    };
    return WriteJpegFromStrips(path, strips.width, strips.height, quality, readStrip);
}
