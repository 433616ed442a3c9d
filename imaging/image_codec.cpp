#include "imaging/image_codec.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>

#include "app/app_state.h"
#include "imaging/jpeg_options.h"

using Microsoft::WRL::ComPtr;

namespace {

// Bytes of width x height BGRA pixels, or 0 when they would not fit the 32-bit sizes
// that CopyPixels and the bitmap header take.
UINT PixelBufferSize(UINT width, UINT height)
{
    const uint64_t size = uint64_t(width) * height * 4;
    if (size == 0 || size > UINT32_MAX)
        return 0;
    return UINT(size);
}

HBITMAP CreateTopDownSection(UINT width, UINT height, void** pixels)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = -LONG(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

HRESULT CreateFactory(ComPtr<IWICImagingFactory>& factory)
{
    return CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IWICImagingFactory,
                            reinterpret_cast<void**>(factory.GetAddressOf()));
}

} // namespace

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

HBITMAP DecodeImageFile(const wchar_t* path)
{
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CreateFactory(factory)))
        return nullptr;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder)))
        return nullptr;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame)))
        return nullptr;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)))
        return nullptr;
    if (FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return nullptr;
    ComPtr<IWICBitmapSource> source;
    if (FAILED(converter.As(&source)))
        return nullptr;
    WICPixelFormatGUID format = {};
    if (FAILED(source->GetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA)
        return nullptr;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(source->GetSize(&width, &height)))
        return nullptr;
    const UINT bufferSize = PixelBufferSize(width, height);
    if (bufferSize == 0)
        return nullptr;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateTopDownSection(width, height, &pixels);
    if (!bitmap)
        return nullptr;
    // Once the bitmap exists it is the result, whatever the copy managed.
    source->CopyPixels(nullptr, width * 4, bufferSize, static_cast<BYTE*>(pixels));
    return bitmap;
}

void EncodeJpegFile(HBITMAP image, const wchar_t* path)
{
    const int quality = appState.settings.quality;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CreateFactory(factory)))
        return;
    ComPtr<IWICBitmap> source;
    if (FAILED(factory->CreateBitmapFromHBITMAP(image, nullptr, WICBitmapUseAlpha, &source)))
        return;
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream)))
        return;
    if (FAILED(stream->InitializeFromFilename(path, GENERIC_WRITE)))
        return;
    ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)))
        return;
    if (FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)))
        return;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(encoder->CreateNewFrame(&frame, &options)))
        return;
    if (FAILED(WriteJpegQuality(options.Get(), quality)))
        return;
    if (FAILED(frame->Initialize(options.Get())))
        return;
    if (FAILED(frame->WriteSource(source.Get(), nullptr)))
        return;
    if (FAILED(frame->Commit()))
        return;
    encoder->Commit();
}
