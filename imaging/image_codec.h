#pragma once
#include <windows.h>
#include <wincodec.h>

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

// Decodes the first frame of the image file at path (of any length) into a 32-bit BGRA, top-down DIB
// section (stride width x 4), scaled down to the limits. frameSize, when not null,
// receives the frame's own size. factory may be null: one is made for the call.
// Null unless every step succeeded, the whole pixel copy included.
// The caller owns the bitmap and deletes it with DeleteObject.
HBITMAP DecodeImageFile(IWICImagingFactory* factory, const wchar_t* path,
                        const DecodeLimits& limits, FrameSize* frameSize);
// The whole image at full size (within the pixel budget), with a factory of its own.
HBITMAP DecodeImageFile(const wchar_t* path);

// Writes image, a 32-bit top-down DIB section as DecodeImageFile gives, as a JPEG file
// at path (of any length) with quality, clamped to 0..100 for the encoder (the caller's setting is
// left as it is). The pixels go to the encoder from the bitmap's own memory a strip
// of rows at a time: encoding copies no whole image. factory may be null. True only
// when every step, the final commit included, succeeded; a failure can leave no file
// or a partial one, which the caller removes. The image stays the caller's.
bool EncodeJpegFile(IWICImagingFactory* factory, HBITMAP image, const wchar_t* path, int quality);

// Re-encodes the first frame of the image file at path, scaled down to the limits as
// DecodeImageFile does and composed over white, as a JPEG file at jpegPath with
// quality, without a whole decoded bitmap: the pixels go from the decoder to the
// encoder a strip of rows at a time, and limits.reserve is asked for one strip.
// frameSize, when not null, receives the frame's own size. Both paths may be of any
// length; factory may be null. True only when every step, every strip's read and the
// final commit included, succeeded; a failure can leave no file or a partial one,
// which the caller removes.
bool EncodeJpegFromImageFile(IWICImagingFactory* factory, const wchar_t* path,
                             const DecodeLimits& limits, FrameSize* frameSize,
                             const wchar_t* jpegPath, int quality);

// A new 32-bit top-down DIB section of width x height (stride width x 4), its pixels at
// *pixels; null when it has no pixels or would not fit the header's 32-bit sizes.
// The caller owns it and deletes it with DeleteObject.
HBITMAP CreateTopDownSection(UINT width, UINT height, void** pixels);

// Fills section for image, a 32-bit DIB section with pixels, as CreateTopDownSection
// makes; false for any other bitmap or none. The header cannot tell the row order
// (Wine reports a positive height for a top-down section too): the caller knows it.
bool GetTopDownSection(HBITMAP image, DIBSECTION& section);

// A new imaging factory for the calling thread (which must have initialised COM), or
// null. The caller releases it.
HRESULT CreateImagingFactory(IWICImagingFactory** factory);
