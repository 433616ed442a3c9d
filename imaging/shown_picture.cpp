/*
 * Decodes a picture for a box by trying the cheapest source first: the embedded thumbnail, then
 * the scaled JPEG decoder, then WIC. All three work in the file's own orientation, so the box is
 * turned first and the picture last, when UprightOnWhite makes the final bitmap.
 */
#include "imaging/shown_picture.h"

#include "imaging/embedded_thumbnail.h"
#include "imaging/image_decode.h"
#include "imaging/image_transform.h"
#include "imaging/jpeg_scaled_decoder.h"

namespace {

// Orientations 5..8 turn the picture a quarter: the box in the file's own orientation
// has its sides exchanged.
bool TurnsAQuarter(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

BITMAP SizeOf(HBITMAP bitmap)
{
    BITMAP size = {};
    GetObjectW(bitmap, sizeof size, &size);
    return size;
}

HRESULT DecodeThroughWic(IWICImagingFactory* factory, const wchar_t* path, UINT boxWidth,
                         UINT boxHeight, ShownPicture* picture)
{
    DecodeLimits limits = kFullSizeDecode;
    limits.fitWidth = boxWidth;
    limits.fitHeight = boxHeight;
    FrameSize own = {};
    const HRESULT status = DecodeImageFile(factory, path, limits, &own, &picture->bitmap);
    if (FAILED(status))
        return status;
    const BITMAP size = SizeOf(picture->bitmap);
    // False once the decode shrank either side, so a larger box could still gain detail.
    picture->fullSize = UINT(size.bmWidth) == own.width && UINT(size.bmHeight) == own.height;
    return S_OK;
}

}  // namespace

HRESULT DecodeShownPicture(IWICImagingFactory* factory, const wchar_t* path, int orientation,
                           UINT boxWidth, UINT boxHeight, ShownPicture* picture)
{
    *picture = ShownPicture();
    // For orientation 6 and a box of 800 x 600, the decoders get 600 x 800.
    const UINT ownWidth = TurnsAQuarter(orientation) ? boxHeight : boxWidth;
    const UINT ownHeight = TurnsAQuarter(orientation) ? boxWidth : boxHeight;
    ScaledJpeg jpeg;
    const bool thumbnail = DecodeEmbeddedThumbnail(path, ownWidth, ownHeight, &jpeg);
    // Only the two results tested below lead on to WIC; others, such as a JPEG cut short, are
    // returned as failures.
    HRESULT status = thumbnail ? S_OK : DecodeScaledJpeg(path, ownWidth, ownHeight, &jpeg);
    if (SUCCEEDED(status)) {
        picture->bitmap = jpeg.bitmap;
        // A thumbnail never counts as full size, whatever its scaleDenominator says.
        picture->fullSize = !thumbnail && jpeg.scaleDenominator == 1;
    } else if (status == kJpegNeedsOtherDecoder || status == WINCODEC_ERR_UNKNOWNIMAGEFORMAT) {
        status = DecodeThroughWic(factory, path, ownWidth, ownHeight, picture);
    }
    if (FAILED(status))
        return status;
    picture->bitmap = UprightOnWhite(picture->bitmap, orientation);
    return S_OK;
}
