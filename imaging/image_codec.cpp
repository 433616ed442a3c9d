#include "imaging/image_codec.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "imagelist/long_path.h"
#include "imaging/image_transform.h"
#include "imaging/jpeg_options.h"

using Microsoft::WRL::ComPtr;

HBITMAP CreateTopDownSection(UINT width, UINT height, void** pixels)
{
    // The bitmap header and the image size in it are 32-bit.
    const uint64_t size = uint64_t(width) * height * 4;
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

namespace {

// The factory to use: the caller's, or a new one kept in owned.
IWICImagingFactory* UseFactory(IWICImagingFactory* given, ComPtr<IWICImagingFactory>& owned)
{
    if (given)
        return given;
    if (FAILED(CreateImagingFactory(owned.GetAddressOf())))
        return nullptr;
    return owned.Get();
}

// The size that width x height is scaled down to under limits, aspect kept; the
// size itself when it fits. Zero sides when the frame has none.
FrameSize ScaledSize(UINT width, UINT height, const DecodeLimits& limits)
{
    double scale = 1.0;
    const uint64_t pixels = uint64_t(width) * height;
    if (limits.maxPixels > 0 && pixels > limits.maxPixels)
        scale = std::sqrt(double(limits.maxPixels) / double(pixels));
    const UINT longSide = width > height ? width : height;
    if (limits.maxLongSide > 0 && longSide * scale > limits.maxLongSide)
        scale = double(limits.maxLongSide) / double(longSide);
    if (scale >= 1.0 || width == 0 || height == 0)
        return {width, height};
    // Rounding down keeps the product within the budget; a side never vanishes.
    const UINT scaledWidth = UINT(std::floor(width * scale));
    const UINT scaledHeight = UINT(std::floor(height * scale));
    return {scaledWidth > 0 ? scaledWidth : 1, scaledHeight > 0 ? scaledHeight : 1};
}

// The frame as 32-bit BGRA, scaled to size when that differs from its own.
HRESULT ConvertedSource(IWICImagingFactory* factory, IWICBitmapSource* frame, FrameSize own,
                        FrameSize size, ComPtr<IWICBitmapSource>& result)
{
    ComPtr<IWICFormatConverter> converter;
    HRESULT status = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(status))
        status = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
                                       WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    if (FAILED(status))
        return status;
    if (own.width == size.width && own.height == size.height)
        return converter.As(&result);
    ComPtr<IWICBitmapScaler> scaler;
    status = factory->CreateBitmapScaler(&scaler);
    if (SUCCEEDED(status))
        status = scaler->Initialize(converter.Get(), size.width, size.height,
                                    WICBitmapInterpolationModeFant);
    if (FAILED(status))
        return status;
    return scaler.As(&result);
}

// The decoder of an image file and its first frame as 32-bit BGRA, scaled to the
// limits; the decoder is kept because the frame reads through it.
struct OpenedImage {
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapSource> source;
    FrameSize own = {};
};

bool OpenImageFile(IWICImagingFactory* factory, const wchar_t* path, const DecodeLimits& limits,
                   OpenedImage& image)
{
    if (FAILED(factory->CreateDecoderFromFilename(ExtendedLengthPath(path).c_str(), nullptr,
                                                  GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &image.decoder)))
        return false;
    if (FAILED(image.decoder->GetFrame(0, &image.frame)))
        return false;
    FrameSize& own = image.own;
    if (FAILED(image.frame->GetSize(&own.width, &own.height)) || own.width == 0 || own.height == 0)
        return false;
    return SUCCEEDED(ConvertedSource(factory, image.frame.Get(), own,
                                     ScaledSize(own.width, own.height, limits), image.source));
}

// Copies source's pixels into a new DIB section; null unless the copy succeeded.
HBITMAP CopyToSection(IWICBitmapSource* source, const DecodeLimits& limits)
{
    WICPixelFormatGUID format = {};
    UINT width = 0;
    UINT height = 0;
    if (FAILED(source->GetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA ||
        FAILED(source->GetSize(&width, &height)))
        return nullptr;
    // CopyPixels and the bitmap header take 32-bit sizes.
    const uint64_t bufferSize = uint64_t(width) * height * 4;
    if (bufferSize == 0 || bufferSize > UINT32_MAX)
        return nullptr;
    if (limits.reserve)
        limits.reserve(limits.reserveContext, bufferSize);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateTopDownSection(width, height, &pixels);
    if (!bitmap)
        return nullptr;
    // A copy that fails part-way (a file cut short) would leave black or stale rows.
    if (FAILED(source->CopyPixels(nullptr, width * 4, UINT(bufferSize),
                                  static_cast<BYTE*>(pixels)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

} // namespace

HRESULT CreateImagingFactory(IWICImagingFactory** factory)
{
    return CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IWICImagingFactory, reinterpret_cast<void**>(factory));
}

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

HBITMAP DecodeImageFile(IWICImagingFactory* givenFactory, const wchar_t* path,
                        const DecodeLimits& limits, FrameSize* frameSize)
{
    ComPtr<IWICImagingFactory> ownFactory;
    IWICImagingFactory* factory = UseFactory(givenFactory, ownFactory);
    OpenedImage image;
    if (!factory || !OpenImageFile(factory, path, limits, image))
        return nullptr;
    HBITMAP bitmap = CopyToSection(image.source.Get(), limits);
    if (bitmap && frameSize)
        *frameSize = image.own;
    return bitmap;
}

HBITMAP DecodeImageFile(const wchar_t* path)
{
    return DecodeImageFile(nullptr, path, kFullSizeDecode, nullptr);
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
// as WriteStrips takes them. True only when every step, the commit included, succeeded.
template <typename ReadStrip>
bool WriteJpegFile(IWICImagingFactory* factory, const wchar_t* path, int quality, UINT width,
                   UINT height, ReadStrip readStrip)
{
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream)))
        return false;
    if (FAILED(stream->InitializeFromFilename(ExtendedLengthPath(path).c_str(), GENERIC_WRITE)))
        return false;
    ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)))
        return false;
    if (FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)))
        return false;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(encoder->CreateNewFrame(&frame, &options)))
        return false;
    if (FAILED(WriteJpegQuality(options.Get(), quality)))
        return false;
    if (FAILED(frame->Initialize(options.Get())))
        return false;
    if (FAILED(WriteStrips(frame.Get(), width, height, readStrip)))
        return false;
    if (FAILED(frame->Commit()))
        return false;
    return SUCCEEDED(encoder->Commit());
}

}  // namespace

bool GetTopDownSection(HBITMAP image, DIBSECTION& section)
{
    return image && GetObjectW(image, sizeof section, &section) == int(sizeof section) &&
           section.dsBm.bmBits != nullptr && section.dsBm.bmBitsPixel == 32 &&
           section.dsBm.bmWidth > 0 && section.dsBm.bmHeight > 0;
}

bool EncodeJpegFile(IWICImagingFactory* givenFactory, HBITMAP image, const wchar_t* path,
                    int quality)
{
    ComPtr<IWICImagingFactory> ownFactory;
    IWICImagingFactory* factory = UseFactory(givenFactory, ownFactory);
    DIBSECTION section = {};
    if (!factory || !GetTopDownSection(image, section))
        return false;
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

bool EncodeJpegFromImageFile(IWICImagingFactory* givenFactory, const wchar_t* path,
                             const DecodeLimits& limits, FrameSize* frameSize,
                             const wchar_t* jpegPath, int quality)
{
    ComPtr<IWICImagingFactory> ownFactory;
    IWICImagingFactory* factory = UseFactory(givenFactory, ownFactory);
    OpenedImage image;
    if (!factory || !OpenImageFile(factory, path, limits, image))
        return false;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(image.source->GetSize(&width, &height)))
        return false;
    // CopyPixels takes 32-bit sizes.
    const uint64_t stride = uint64_t(width) * 4;
    const uint64_t stripSize = stride * kEncodeStripRows;
    if (stripSize > UINT32_MAX)
        return false;
    if (limits.reserve)
        limits.reserve(limits.reserveContext, stripSize);
    std::vector<BYTE> strip;
    try {
        strip.resize(size_t(stripSize));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A strip that cannot be read (a file cut short) fails the whole file.
    const bool written = WriteJpegFile(
        factory, jpegPath, quality, width, height,
        [&](UINT top, UINT rows, const BYTE*& pixels, size_t& pixelStride) {
            const WICRect rect = {0, INT(top), INT(width), INT(rows)};
            const HRESULT status = image.source->CopyPixels(&rect, UINT(stride),
                                                            UINT(stride) * rows, strip.data());
            if (SUCCEEDED(status))
                ComposeRowsOnWhite(strip.data(), size_t(stride), width, rows);
            pixels = strip.data();
            pixelStride = size_t(stride);
            return status;
        });
    if (written && frameSize)
        *frameSize = image.own;
    return written;
}
