#include "imaging/image_encode.h"

#include "imaging/dib_section.h"
#include "imaging/image_strips.h"
#include "imaging/jpeg_encoder.h"

namespace {

}  // namespace

HRESULT EncodeJpegFile(HBITMAP image, const wchar_t* path, int quality)
{
    DIBSECTION section = {};
    if (!GetTopDownSection(image, section))
        return E_INVALIDARG;
    // Straight from the section's memory, top-down as every decoded image is.
    const BYTE* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    const size_t stride = size_t(section.dsBm.bmWidthBytes);
    auto readStrip = [&](UINT top, UINT, const BYTE*& pixels, size_t& pixelStride) {
        pixels = bits + size_t(top) * stride;
        pixelStride = stride;
        return S_OK;
    };
    return WriteJpegFromStrips(path, UINT(section.dsBm.bmWidth), UINT(section.dsBm.bmHeight),
                               quality, readStrip);
}

HRESULT EncodeJpegFromImageFile(IWICImagingFactory* factory, const wchar_t* path,
                                const DecodeLimits& limits, FrameSize* frameSize,
                                const wchar_t* jpegPath, int quality)
{
    return EncodeJpegFromImageFile(factory, path, 0, limits, frameSize, jpegPath, quality);
}

HRESULT EncodeJpegFromImageFile(IWICImagingFactory* factory, const wchar_t* path,
                                UINT frameIndex, const DecodeLimits& limits,
                                FrameSize* frameSize, const wchar_t* jpegPath, int quality)
{
    ImageStrips strips;
    HRESULT status = OpenImageStrips(factory, path, frameIndex, limits, strips);
    if (FAILED(status))
        return status;
    auto readStrip = [&](UINT top, UINT rows, const BYTE*& pixels, size_t& stride) {
        return ReadImageStrip(strips, top, rows, pixels, stride);
    };
    status = WriteJpegFromStrips(jpegPath, strips.width, strips.height, quality, readStrip);
    if (SUCCEEDED(status) && frameSize)
        *frameSize = strips.image.own;
    return status;
}
