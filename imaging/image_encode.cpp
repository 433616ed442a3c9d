/*
 * Writes JPEG files from two kinds of pixel source, a DIB section read in place and an image file
 * decoded a strip at a time. Both ways open the source first, then hand WriteJpegFromStrips a
 * lambda that it calls back for rows, top to bottom. The strip state is a local that outlives that
 * call, so the lambda may capture it by reference.
 */
#include "imaging/image_encode.h"

#include "imaging/image_strips.h"
#include "imaging/jpeg_encoder.h"

// ReadImageStrip's buffer holds the strips the encoder asks for.
static_assert(kJpegStripRows <= kImageStripRows, "a JPEG strip is larger than an image strip");

HRESULT EncodeJpegFile(HBITMAP image, const wchar_t* path, int quality)
{
    SectionStrips strips;
    if (!OpenSectionStrips(image, strips))
        return E_INVALIDARG;
    // The row count is ignored, as the whole section is already in memory.
    auto readStrip = [&](UINT top, UINT, const BYTE*& pixels, size_t& stride) {
        return ReadSectionStrip(strips, top, pixels, stride);
    };
    return WriteJpegFromStrips(path, strips.width, strips.height, quality, readStrip);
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
    // A failed write leaves the caller's value as it was.
    if (SUCCEEDED(status) && frameSize)
        *frameSize = strips.image.own;
    return status;
}
