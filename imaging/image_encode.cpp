#include "imaging/image_encode.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <new>
#include <vector>

#include "imaging/dib_section.h"
#include "imaging/image_transform.h"
#include "imaging/jpeg_encoder.h"
#include "platform/long_path.h"

using Microsoft::WRL::ComPtr;

namespace {

// Rows handed to the encoder at a time: the only copy of the pixels it needs.
constexpr UINT kEncodeStripRows = kJpegStripRows;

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

HRESULT EncodeJpegFromImageFile(IWICImagingFactory* givenFactory, const wchar_t* path,
                                UINT frameIndex, const DecodeLimits& limits,
                                FrameSize* frameSize, const wchar_t* jpegPath, int quality)
{
    ComPtr<IWICImagingFactory> ownFactory;
    IWICImagingFactory* factory = nullptr;
    HRESULT status = UseImagingFactory(givenFactory, ownFactory, &factory);
    ImageSource image;
    if (SUCCEEDED(status))
        status = OpenImageSource(factory, path, frameIndex, limits, image);
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(status))
        status = image.source->GetSize(&width, &height);
    if (FAILED(status))
        return status;
    // CopyPixels takes 32-bit sizes.
    const uint64_t stride = uint64_t(width) * 4;
    const uint64_t stripSize = stride * kEncodeStripRows;
    if (stripSize > UINT32_MAX)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    if (limits.reserve)
        limits.reserve(limits.reserveContext, stripSize);
    std::vector<BYTE> strip;
    try {
        strip.resize(size_t(stripSize));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // A strip that cannot be read (a file cut short) fails the whole file.
    auto readStrip = [&](UINT top, UINT rows, const BYTE*& pixels, size_t& pixelStride) {
        const WICRect rect = {0, INT(top), INT(width), INT(rows)};
        const HRESULT read = image.source->CopyPixels(&rect, UINT(stride), UINT(stride) * rows,
                                                      strip.data());
        if (SUCCEEDED(read))
            ComposeRowsOnWhite(strip.data(), size_t(stride), width, rows);
        pixels = strip.data();
        pixelStride = size_t(stride);
        return read;
    };
    status = WriteJpegFromStrips(jpegPath, width, height, quality, readStrip);
    if (SUCCEEDED(status) && frameSize)
        *frameSize = image.own;
    return status;
}
