#pragma once
// Pictures written smaller than they are stored, as photo software reduces them: a JPEG
// decoded by libjpeg-turbo at the smallest of its DCT scales that still covers the size
// asked for, any picture then area-averaged (imaging/pixel_scaler.h) to exactly that
// size, and encoded as a JPEG or as exact Flate image data. Rows stream from the decoder
// through the scaler to the encoder: no whole picture is held that the source does not
// already hold.
#include <windows.h>

#include "imaging/image_decode.h"
#include "imaging/image_strips.h"
#include "pdfwriter/pdf_writer.h"

// Where and how a picture is written: a JPEG at quality (clamped as the JPEG encoder
// does), or with lossless set the writer's Flate image data in their smallest exact
// form, that form into *form.
struct PictureFile {
    const wchar_t* path;
    bool lossless;
    int quality;
    FPDF_FLATEFORM* form;
};

// Writes image, a top-down 32-bit DIB section as it is to be shown (upright, on white),
// scaled to target, into file. A target of image's own size writes it as it is; a side
// larger than image's is image's. S_OK when file is complete; otherwise the failed
// step's result (E_INVALIDARG for no 32-bit section or a target side of 0). The image
// stays the caller's.
HRESULT WriteSectionScaled(HBITMAP image, FrameSize target, const PictureFile& file);

// The same for the frame that strips read (OpenImageStrips), from their first row.
HRESULT WriteStripsScaled(ImageStrips& strips, FrameSize target, const PictureFile& file);

// The same for the JPEG file at path (of any length), target in its stored axes (no
// EXIF turn is made: the caller shows the picture as its tag says): decoded by
// libjpeg-turbo at the scale DecodeScaledJpeg takes for a box of target's size, then
// area-averaged to target (a side past the scaled picture's is that picture's).
// limits.reserve, when set, is asked for what libjpeg keeps of a progressive file.
// Fails as DecodeScaledJpeg does (kJpegNeedsOtherDecoder for a CMYK, YCCK or 12-bit
// JPEG, which WIC may decode; a file cut short anywhere fails) or as the encoder does.
HRESULT WriteJpegFileScaled(const wchar_t* path, FrameSize target, const DecodeLimits& limits,
                            const PictureFile& file);
