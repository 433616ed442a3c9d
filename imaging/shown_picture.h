#pragma once
// An image file decoded for showing in a box: no larger than the box needs, upright and
// on white, as the preview draws it.
#include <windows.h>
#include <wincodec.h>

struct ShownPicture {
    HBITMAP bitmap = nullptr;  // the caller's: it deletes it with DeleteObject
    // The file's own size: a decode for a larger box would give the same pixels.
    bool fullSize = false;
};

// Decodes the image file at path (of any length) for a box of boxWidth x boxHeight
// pixels, in which the picture, turned upright by orientation (1..8, as the EXIF tag
// gives it; any other value counts as 1), is shown fitted with its aspect kept; a box
// side of 0 sets no limit that way. A JPEG whose Exif thumbnail can stand for it in the
// box shows that thumbnail (DecodeEmbeddedThumbnail); any other JPEG is decoded by
// libjpeg-turbo at the smallest of its scales 1/8, 1/4, 1/2 and 1 whose picture still
// covers the fitted size, so the decode holds no more than that picture and libjpeg's
// working rows; a JPEG that libjpeg-turbo leaves to WIC (CMYK, YCCK, 12-bit) and every
// other format go through WIC, scaled down to the fitted size by its scaler. factory
// may be null: one is made for a WIC decode. The result, a 32-bit BGRA top-down DIB
// section, is turned by orientation and composed on white. S_OK with picture->bitmap
// set; otherwise the HRESULT of the step that failed, and a null bitmap.
HRESULT DecodeShownPicture(IWICImagingFactory* factory, const wchar_t* path, int orientation,
                           UINT boxWidth, UINT boxHeight, ShownPicture* picture);
