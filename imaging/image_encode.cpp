#include "imaging/image_encode.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <new>
#include <vector>

#include "imaging/dib_section.h"
#include "imaging/image_transform.h"
#include "imaging/jpeg_options.h"
#include "platform/long_path.h"

using Microsoft::WRL::ComPtr;

HRESULT WriteJpegQuality(IPropertyBag2* options, int quality)
{
    // The setting keeps whatever the user typed; the encoder only ever sees 0..100.
    const int clamped = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
    wchar_t name[] = L"ImageQuality";
    PROPBAG2 option = {};
    option.vt = VT_R4;
    option.pstrName = name;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = float(unsigned(clamped)) / 100.0f;
    return options->Write(1, &option, &value);
}

namespace {

// Rows handed to the encoder at a time: the only copy of the pixels it needs.
constexpr UINT kEncodeStripRows = 64;

// Writes width x height pixels into frame as 24-bit BGR, strip by strip: readStrip(top,
// rows, pixels, stride) gives the strip's 32-bit rows (alpha dropped, colour kept) or
// a failure, which ends the write.
template <typename ReadStrip>
HRESULT WriteStrips(IWICBitmapFrameEncode* frame, UINT width, UINT height, ReadStrip readStrip)
{
    HRESULT status = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(status))
        status = frame->SetPixelFormat(&format);
    if (FAILED(status) || format != GUID_WICPixelFormat24bppBGR)
        return FAILED(status) ? status : WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const UINT stride = (width * 3 + 3) & ~3u;
    std::vector<BYTE> strip;
    try {
        strip.resize(size_t(stride) * kEncodeStripRows);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (UINT top = 0; top < height && SUCCEEDED(status); top += kEncodeStripRows) {
        const UINT rows = height - top < kEncodeStripRows ? height - top : kEncodeStripRows;
        const BYTE* pixels = nullptr;
        size_t pixelStride = 0;
        status = readStrip(top, rows, pixels, pixelStride);
        if (FAILED(status))
            break;
        for (UINT row = 0; row < rows; ++row) {
            const BYTE* from = pixels + size_t(row) * pixelStride;
            BYTE* to = strip.data() + size_t(row) * stride;
            for (UINT x = 0; x < width; ++x, from += 4, to += 3) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        }
        status = frame->WritePixels(rows, stride, stride * rows, strip.data());
    }
    return status;
}

// Writes a JPEG file of width x height at path with quality, its pixels from readStrip
// as WriteStrips takes them. The result of the first step that failed.
template <typename ReadStrip>
HRESULT WriteJpegFile(IWICImagingFactory* factory, const wchar_t* path, int quality, UINT width,
                   UINT height, ReadStrip readStrip)
{
    ComPtr<IWICStream> stream;
    HRESULT status = factory->CreateStream(&stream);
    if (SUCCEEDED(status))
        status = stream->InitializeFromFilename(ExtendedLengthPath(path).c_str(), GENERIC_WRITE);
    ComPtr<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(status))
        status = factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder);
    if (SUCCEEDED(status))
        status = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (SUCCEEDED(status))
        status = encoder->CreateNewFrame(&frame, &options);
    if (SUCCEEDED(status))
        status = WriteJpegQuality(options.Get(), quality);
    if (SUCCEEDED(status))
        status = frame->Initialize(options.Get());
    if (SUCCEEDED(status))
        status = WriteStrips(frame.Get(), width, height, readStrip);
    if (SUCCEEDED(status))
        status = frame->Commit();
    if (SUCCEEDED(status))
        status = encoder->Commit();
    return status;
}

}  // namespace

HRESULT EncodeJpegFile(IWICImagingFactory* givenFactory, HBITMAP image, const wchar_t* path,
                       int quality)
{
    ComPtr<IWICImagingFactory> ownFactory;
    IWICImagingFactory* factory = nullptr;
    const HRESULT status = UseImagingFactory(givenFactory, ownFactory, &factory);
    if (FAILED(status))
        return status;
    DIBSECTION section = {};
    if (!GetTopDownSection(image, section))
        return E_INVALIDARG;
    // Straight from the section's memory, top-down as every decoded image is.
    const BYTE* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    const size_t stride = size_t(section.dsBm.bmWidthBytes);
    return WriteJpegFile(factory, path, quality, UINT(section.dsBm.bmWidth),
                         UINT(section.dsBm.bmHeight),
                         [&](UINT top, UINT, const BYTE*& pixels, size_t& pixelStride) {
                             pixels = bits + size_t(top) * stride;
                             pixelStride = stride;
                             return S_OK;
                         });
}

HRESULT EncodeJpegFromImageFile(IWICImagingFactory* givenFactory, const wchar_t* path,
                                const DecodeLimits& limits, FrameSize* frameSize,
                                const wchar_t* jpegPath, int quality)
{
    ComPtr<IWICImagingFactory> ownFactory;
    IWICImagingFactory* factory = nullptr;
    HRESULT status = UseImagingFactory(givenFactory, ownFactory, &factory);
    ImageSource image;
    if (SUCCEEDED(status))
        status = OpenImageSource(factory, path, limits, image);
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
    status = WriteJpegFile(
        factory, jpegPath, quality, width, height,
        [&](UINT top, UINT rows, const BYTE*& pixels, size_t& pixelStride) {
            const WICRect rect = {0, INT(top), INT(width), INT(rows)};
            const HRESULT read = image.source->CopyPixels(&rect, UINT(stride),
                                                          UINT(stride) * rows, strip.data());
            if (SUCCEEDED(read))
                ComposeRowsOnWhite(strip.data(), size_t(stride), width, rows);
            pixels = strip.data();
            pixelStride = size_t(stride);
            return read;
        });
    if (SUCCEEDED(status) && frameSize)
        *frameSize = image.own;
    return status;
}
