#pragma once
// The small copy of a photo that cameras embed in its Exif data: a box it covers shows
// it instead of a decode of the photo, whose entropy decoding alone costs more than
// the whole thumbnail.
#include <windows.h>

#include "imaging/jpeg_scaled_decoder.h"

// Decodes the Exif thumbnail of the JPEG file at path (of any length) into result, as
// DecodeScaledJpegBytes does for a box of shownWidth x shownHeight (in the file's own
// orientation), when the thumbnail can stand for the photo there: the photo is a JPEG
// whose header lies in the file's first 256 KiB and that ends with its end marker (no
// thumbnail stands for a file cut short), the thumbnail is smaller than the photo, has
// its aspect to within 1 %, covers the photo fitted into the box and decodes.
// result->fullWidth and fullHeight are then the photo's size. False, result empty,
// otherwise: the caller decodes the photo itself.
bool DecodeEmbeddedThumbnail(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                             ScaledJpeg* result);
