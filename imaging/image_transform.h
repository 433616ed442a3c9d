#pragma once
// Pixel transforms of a decoded image before it is drawn or re-encoded. Both take a
// 32-bit BGRA DIB section with rows top-down, as every decoded image has them.
#include <windows.h>

#include <cstddef>
#include <cstdint>

// A new 32-bit BGRA, top-down DIB section (stride width x 4) holding image turned or
// flipped as the EXIF orientation (2..8) asks, so that it shows upright: width and
// height exchanged for 5..8. Null when there is nothing to do (orientation 1 or any
// value outside 2..8), when image is no 32-bit DIB section, or when the new section
// cannot be made; the caller then goes on with image as it is. The caller owns the
// result and deletes it with DeleteObject; image stays the caller's, unchanged.
HBITMAP OrientBitmap(HBITMAP image, int orientation);

// Composes image, whose alpha is straight (not premultiplied) as the decoder gives
// it, over white in place: each colour c becomes c x a / 255 + 255 x (255 - a) / 255,
// rounded, and every pixel opaque. False, and nothing changed, when image is no
// 32-bit DIB section.
bool ComposeOnWhite(HBITMAP image);

// The same composition on rows of width straight-alpha BGRA pixels at pixels, rows
// stride bytes apart, as a strip of an image being streamed has them.
void ComposeRowsOnWhite(uint8_t* pixels, size_t stride, UINT width, UINT rows);

// The EXIF orientation (1..8) of the JPEG file at path (of any length), read through the writer's
// bounded marker walk: 1 when the file cannot be read, is no JPEG or has no valid tag.
int ReadImageFileOrientation(const wchar_t* path);

// The decoded image as it is to be shown, drawn or re-encoded: turned upright by
// orientation and composed over white. Takes image from the caller and gives back the
// bitmap to use instead: image itself, changed in place, or a new bitmap, in which
// case image has been deleted. A turn that cannot be made leaves the image as stored.
// The caller owns the result and deletes it with DeleteObject; null only for null.
HBITMAP UprightOnWhite(HBITMAP image, int orientation);
