#pragma once
// Decoding image files through WIC into 32-bit BGRA, top-down DIB sections.
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>

// Limits for a decode. A frame larger than either is scaled down through WIC's
// scaler, aspect kept, never dropped: the result has at most maxPixels pixels and no
// side longer than maxLongSide (0: no limit on the sides).
struct DecodeLimits {
    uint64_t maxPixels;
    UINT maxLongSide;
    // When set, called on the decoding thread with the bitmap's size in bytes just
    // before the bitmap is made; it may wait there for room, so that threads decoding
    // at once can share a memory budget. The caller releases that room itself once
    // the decode has returned and its bitmap, if any, is deleted.
    void (*reserve)(void* context, uint64_t bytes) = nullptr;
    void* reserveContext = nullptr;
    // When set (either side; 0 sets no limit that way), the frame is also scaled down
    // to fit a box of fitWidth x fitHeight, the side that meets the box taking its size.
    UINT fitWidth = 0;
    UINT fitHeight = 0;
};

// 64 megapixels: a 256 MB bitmap, larger than any camera photo (a 61 MP full frame
// fits unscaled), small enough that eight workers stay within a few gigabytes.
constexpr uint64_t kDecodePixelBudget = 64ull * 1024 * 1024;
constexpr DecodeLimits kFullSizeDecode = {kDecodePixelBudget, 0};

// The frame's own pixel size, before any scaling.
struct FrameSize {
    UINT width;
    UINT height;
};

// A frame of an image file as 32-bit BGRA, scaled to the limits, ready to be read:
// source reads through frame and decoder, which it keeps (a WebP has neither: its
// source is libwebp's, webp_source.h).
struct ImageSource {
    Microsoft::WRL::ComPtr<IWICBitmapDecoder> decoder;
    Microsoft::WRL::ComPtr<IWICBitmapFrameDecode> frame;
    Microsoft::WRL::ComPtr<IWICBitmapSource> source;
    FrameSize own = {};
    // Bytes the decode holds beside the reader's own buffer, for a memory budget: while
    // source is read whole in one call, and while it is read a few rows at a time. 0
    // for WIC's decoders, which stream; a WebP's decoded picture and libwebp's buffers.
    uint64_t heldReadWhole = 0;
    uint64_t heldReadInRows = 0;
};

// The platform decoder of the image file at path (of any length), reading it on
// demand. A TIFF whose chain of directories links back (tiff_directories.h) is read
// through a stream on which that link says the chain ends, so that the decoder meets
// each page once: given the file as it is, Wine's decoder counts such a chain 65,535
// frames and walks the loop at every open. The caller releases *decoder.
HRESULT CreateImageDecoder(IWICImagingFactory* factory, const wchar_t* path,
                           IWICBitmapDecoder** decoder);

// Opens frame frameIndex (0 the first) of the image file at path (of any length) as
// image. The result of the first step that failed; WINCODEC_ERR_FRAMEMISSING for a
// frame the file does not have, WINCODEC_ERR_IMAGESIZEOUTOFRANGE for one without
// pixels. A WebP is read by libwebp, on every platform, and scaled by it (an
// animation's frame by WIC's scaler); one whose canvas has more pixels than the
// decode budget gives WINCODEC_ERR_IMAGESIZEOUTOFRANGE, being decoded at its full
// size before any scaling.
HRESULT OpenImageSource(IWICImagingFactory* factory, const wchar_t* path, UINT frameIndex,
                        const DecodeLimits& limits, ImageSource& image);
// The first frame.
HRESULT OpenImageSource(IWICImagingFactory* factory, const wchar_t* path,
                        const DecodeLimits& limits, ImageSource& image);

// Decodes the first frame of the image file at path (of any length) into a 32-bit
// BGRA, top-down DIB section (stride width x 4), scaled down to the limits, in
// *bitmap. frameSize, when not null, receives the frame's own size. factory may be
// null: one is made for the call. *bitmap is null unless every step succeeded, the
// whole pixel copy included; the result names the step that failed. The caller owns
// the bitmap and deletes it with DeleteObject.
HRESULT DecodeImageFile(IWICImagingFactory* factory, const wchar_t* path,
                        const DecodeLimits& limits, FrameSize* frameSize, HBITMAP* bitmap);
// The same for frame frameIndex (0 the first), as OpenImageSource opens it.
HRESULT DecodeImageFile(IWICImagingFactory* factory, const wchar_t* path, UINT frameIndex,
                        const DecodeLimits& limits, FrameSize* frameSize, HBITMAP* bitmap);
// The whole image at full size (within the pixel budget), with a factory of its own;
// null when it does not decode.
HBITMAP DecodeImageFile(const wchar_t* path);

// A new imaging factory for the calling thread (which must have initialised COM), or
// null. The caller releases it.
HRESULT CreateImagingFactory(IWICImagingFactory** factory);

// The factory to use: given, or a new one kept in owned; the creation's failure
// otherwise.
HRESULT UseImagingFactory(IWICImagingFactory* given,
                          Microsoft::WRL::ComPtr<IWICImagingFactory>& owned,
                          IWICImagingFactory** factory);
