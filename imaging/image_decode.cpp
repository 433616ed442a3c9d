/*
 * Turns one frame of an image file into 32-bit BGRA pixels, either as a source that is read on
 * demand or as a finished DIB section. Opening tries WebP first and falls back to WIC, and on both
 * routes the limits settle the output size before pixels are copied. The opened ImageSource
 * carries the source, the frame's own size and, for WebP, the memory held while reading; the copy
 * into a bitmap asks for room from those figures and then pulls the pixels through the chain.
 * Failures travel up as HRESULTs, except from the path-only decode, which gives a null bitmap.
 */
#include "imaging/image_decode.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "imaging/dib_section.h"
#include "imaging/file_access.h"
#include "imaging/patched_stream.h"
#include "imaging/webp_source.h"
#include "pdfwriter/tiff_directories.h"
#include "platform/handles.h"
#include "platform/long_path.h"

using Microsoft::WRL::ComPtr;

namespace {

// The size that width x height is scaled down to under limits, aspect kept; the
// size itself when it fits. Zero sides when the frame has none.
FrameSize ScaledSize(UINT width, UINT height, const DecodeLimits& limits)
{
    // Each limit is tested against the size under the scale so far, so a later limit can lower the
    // scale but never raise it. For 4000 x 3000 with maxPixels 3000000, maxLongSide 1600 and
    // fitHeight 900, the scale goes 0.5, 0.4, 0.3 and the result is 1200 x 900. A limit of 0 is
    // skipped. A zero side cannot exceed a limit, so none of the divisions is by zero.
    double scale = 1.0;
    const uint64_t pixels = uint64_t(width) * height;
    if (limits.maxPixels > 0 && pixels > limits.maxPixels)
        scale = std::sqrt(double(limits.maxPixels) / double(pixels));
    const UINT longSide = width > height ? width : height;
    if (limits.maxLongSide > 0 && longSide * scale > limits.maxLongSide)
        scale = double(limits.maxLongSide) / double(longSide);
    if (limits.fitWidth > 0 && width * scale > limits.fitWidth)
        scale = double(limits.fitWidth) / double(width);
    if (limits.fitHeight > 0 && height * scale > limits.fitHeight)
        scale = double(limits.fitHeight) / double(height);
    if (scale >= 1.0 || width == 0 || height == 0)
        return {width, height};
    // Rounding down keeps the product within the budget; a side never vanishes. The
    // side that meets a limit is a whole number that the scale's rounding must not lose.
    const UINT scaledWidth = UINT(std::floor(width * scale + 1e-6));
    // 49 * (1.0 / 49) comes out just below 1 in doubles, and a plain floor would make it 0; the
    // small addition keeps such a side whole.
    const UINT scaledHeight = UINT(std::floor(height * scale + 1e-6));
    return {scaledWidth > 0 ? scaledWidth : 1, scaledHeight > 0 ? scaledHeight : 1};
}

// source through WIC's scaler to size.
HRESULT ScaledSource(IWICImagingFactory* factory, IWICBitmapSource* source, FrameSize size,
                     ComPtr<IWICBitmapSource>& result)
{
    ComPtr<IWICBitmapScaler> scaler;
    HRESULT status = factory->CreateBitmapScaler(&scaler);
    if (SUCCEEDED(status))
        status = scaler->Initialize(source, size.width, size.height,
                                    WICBitmapInterpolationModeFant);
    if (FAILED(status))
        return status;
    return scaler.As(&result);
}

// The frame as 32-bit BGRA, scaled to size when that differs from its own.
HRESULT ConvertedSource(IWICImagingFactory* factory, IWICBitmapSource* frame, FrameSize own,
                        FrameSize size, ComPtr<IWICBitmapSource>& result)
{
    // Conversion comes before scaling, so the scaler works on BGRA whatever the frame's format,
    // and its output passes the format check in CopyToSection.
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
    return ScaledSource(factory, converter.Get(), size, result);
}

// A WebP's frame through libwebp: scaled by it, or an animation's canvas by WIC's scaler.
HRESULT OpenWebpImage(IWICImagingFactory* factory, WebpFile&& file, UINT frameIndex,
                      const DecodeLimits& limits, ImageSource& image)
{
    // Copied out because file is moved into the source below, while the header is still needed for
    // the memory figures.
    const WebpHeader header = file.header;
    uint32_t frames = 0;
    const HRESULT counted = WebpResultCode(CountWebpFrames(file.bytes.data(), file.bytes.size(),
                                                           frames));
    if (FAILED(counted))
        return counted;
    // The index counts from 0, so a file of 3 frames accepts 0 to 2.
    if (frameIndex >= frames)
        return WINCODEC_ERR_FRAMEMISSING;
    image.own = {header.width, header.height};
    const FrameSize size = ScaledSize(header.width, header.height, limits);
    // When libwebp can scale this file, the decode is asked for the final size directly; otherwise
    // it is made at full size and the scaler at the end brings it down.
    const bool scales = WebpDecodeScales(header);
    const FrameSize decoded = scales ? size : image.own;
    ComPtr<IWICBitmapSource> webp;
    HRESULT status = CreateWebpSource(std::move(file), frameIndex, decoded.width,
                                      decoded.height, &webp);
    if (FAILED(status))
        return status;
    // A read in rows also needs the decoded frame kept in memory: 4000 x 3000 adds 48000000 bytes
    // to the library's own. A whole read straight from the source is counted without that frame.
    const uint64_t library = WebpDecodeBytes(header);
    image.heldReadWhole = library;
    image.heldReadInRows = library + uint64_t(decoded.width) * decoded.height * 4;
    if (decoded.width == size.width && decoded.height == size.height) {
        image.source = webp;
        return S_OK;
    }
    // The scaler reads its source a few rows at a time.
    image.heldReadWhole = image.heldReadInRows;
    return ScaledSource(factory, webp.Get(), size, image.source);
}

// Copies image's pixels into a new DIB section in *bitmap; null unless the copy
// succeeded.
HRESULT CopyToSection(const ImageSource& image, const DecodeLimits& limits, HBITMAP* bitmap)
{
    IWICBitmapSource* source = image.source.Get();
    WICPixelFormatGUID format = {};
    UINT width = 0;
    UINT height = 0;
    HRESULT status = source->GetPixelFormat(&format);
    // A WebP source that needs no scaling gets here without passing the format converter. The
    // width * 4 stride below holds only for 32-bit pixels.
    if (SUCCEEDED(status) && format != GUID_WICPixelFormat32bppBGRA)
        status = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(status))
        status = source->GetSize(&width, &height);
    if (FAILED(status))
        return status;
    // CopyPixels and the bitmap header take 32-bit sizes.
    const uint64_t bufferSize = uint64_t(width) * height * 4;
    if (bufferSize == 0 || bufferSize > UINT32_MAX)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    // Room is asked for after the size check and before the allocation, and covers the bitmap plus
    // what the source holds while it is read whole.
    if (limits.reserve)
        limits.reserve(limits.reserveContext, bufferSize + image.heldReadWhole);
    void* pixels = nullptr;
    // The owner deletes the section on a failed copy; it is released to the caller only once every
    // row is in.
    OwnedBitmap section(CreateTopDownSection(width, height, &pixels));
    if (!section)
        return E_OUTOFMEMORY;
    // A copy that fails part-way (a file cut short) would leave black or stale rows.
    status = source->CopyPixels(nullptr, width * 4, UINT(bufferSize), static_cast<BYTE*>(pixels));
    if (FAILED(status))
        return status;
    *bitmap = section.release();
    return S_OK;
}

// Where a TIFF file's chain links back: the link field's offset in the file and its
// size. False for any other file, and for a TIFF whose chain ends otherwise.
bool FindLinkBack(const wchar_t* path, uint64_t& linkField, size_t& size)
{
    // The reads go through the handle in file, so it has to stay open until the last TIFF call; it
    // closes on return, before the decoder opens the path itself.
    FPDF_FILEACCESS access{};
    const FileHandle file = OpenFileAccess(path, access);
    TiffStructure tiff;
    if (!file || !OpenTiffStructure(access, 0, access.m_FileLen, tiff) ||
        !FindTiffLinkBack(tiff, linkField))
        return false;
    size = TiffOffsetSize(tiff);
    return true;
}

}  // namespace

HRESULT CreateImageDecoder(IWICImagingFactory* factory, const wchar_t* path,
                           IWICBitmapDecoder** decoder)
{
    uint64_t linkField = 0;
    size_t linkSize = 0;
    // A file that cannot be opened here also takes this branch, so the caller gets WIC's own error
    // for it.
    if (!FindLinkBack(path, linkField, linkSize))
        return factory->CreateDecoderFromFilename(ExtendedLengthPath(path).c_str(), nullptr,
                                                  GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder);
    ComPtr<IWICStream> file;
    HRESULT status = factory->CreateStream(&file);
    if (SUCCEEDED(status))
        status = file->InitializeFromFilename(ExtendedLengthPath(path).c_str(), GENERIC_READ);
    // A zero offset ends a TIFF directory chain. With directories linked 1, 2, 3 and back to 2,
    // the link in 3 reads as zero and the chain stops after three. Eight bytes cover the offsets
    // of both classic TIFF (4) and BigTIFF (8). The file is opened for reading only, so the change
    // exists just in the stream.
    const unsigned char chainEnd[8] = {};
    ComPtr<IStream> cut;
    if (SUCCEEDED(status))
        status = CreatePatchedStream(file.Get(), linkField, chainEnd, linkSize, &cut);
    if (FAILED(status))
        return status;
    return factory->CreateDecoderFromStream(cut.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                            decoder);
}

HRESULT CreateImagingFactory(IWICImagingFactory** factory)
{
    return CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IWICImagingFactory, reinterpret_cast<void**>(factory));
}

HRESULT UseImagingFactory(IWICImagingFactory* given, ComPtr<IWICImagingFactory>& owned,
                          IWICImagingFactory** factory)
{
    // The pointer handed out carries no reference of its own: owned must outlive its use when the
    // factory was made here, and the caller's reference must when it was given.
    if (!given) {
        const HRESULT status = CreateImagingFactory(owned.GetAddressOf());
        if (FAILED(status))
            return status;
        given = owned.Get();
    }
    *factory = given;
    return S_OK;
}

HRESULT OpenImageSource(IWICImagingFactory* factory, const wchar_t* path, UINT frameIndex,
                        const DecodeLimits& limits, ImageSource& image)
{
    WebpFile webp;
    HRESULT status = ReadWebpFile(path, kDecodePixelBudget, webp);
    // Only the unknown-format code passes the file on to WIC. Any other failure is final, so a
    // WebP that fails to read is not tried a second time.
    if (status != WINCODEC_ERR_UNKNOWNIMAGEFORMAT) {
        if (FAILED(status))
            return status;
        return OpenWebpImage(factory, std::move(webp), frameIndex, limits, image);
    }
    status = CreateImageDecoder(factory, path, &image.decoder);
    if (SUCCEEDED(status))
        status = image.decoder->GetFrame(frameIndex, &image.frame);
    FrameSize& own = image.own;
    if (SUCCEEDED(status))
        status = image.frame->GetSize(&own.width, &own.height);
    if (FAILED(status))
        return status;
    // ScaledSize returns zero sides unchanged, so an empty frame is stopped here, before a
    // converter is built for it.
    if (own.width == 0 || own.height == 0)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    return ConvertedSource(factory, image.frame.Get(), own,
                           ScaledSize(own.width, own.height, limits), image.source);
}

HRESULT OpenImageSource(IWICImagingFactory* factory, const wchar_t* path,
                        const DecodeLimits& limits, ImageSource& image)
{
    return OpenImageSource(factory, path, 0, limits, image);
}

HRESULT DecodeImageFile(IWICImagingFactory* givenFactory, const wchar_t* path, UINT frameIndex,
                        const DecodeLimits& limits, FrameSize* frameSize, HBITMAP* bitmap)
{
    *bitmap = nullptr;
    // Declared before image so that it is destroyed after it: the decoder, frame and source go
    // before the factory that made them.
    ComPtr<IWICImagingFactory> ownFactory;
    IWICImagingFactory* factory = nullptr;
    HRESULT status = UseImagingFactory(givenFactory, ownFactory, &factory);
    ImageSource image;
    if (SUCCEEDED(status))
        status = OpenImageSource(factory, path, frameIndex, limits, image);
    if (SUCCEEDED(status))
        status = CopyToSection(image, limits, bitmap);
    // Written only on success and before-scaling in meaning: a 4000 x 3000 photo decoded to 1200 x
    // 900 reports 4000 x 3000.
    if (SUCCEEDED(status) && frameSize)
        *frameSize = image.own;
    return status;
}

HRESULT DecodeImageFile(IWICImagingFactory* factory, const wchar_t* path,
                        const DecodeLimits& limits, FrameSize* frameSize, HBITMAP* bitmap)
{
    return DecodeImageFile(factory, path, 0, limits, frameSize, bitmap);
}

HBITMAP DecodeImageFile(const wchar_t* path)
{
    HBITMAP bitmap = nullptr;
    // The status can be dropped because the callee nulls the bitmap first and sets it only after a
    // complete copy.
    DecodeImageFile(nullptr, path, kFullSizeDecode, nullptr, &bitmap);
    return bitmap;
}
