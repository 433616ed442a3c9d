#pragma once
// The one kind of bitmap the codec makes and reads: a 32-bit BGRA DIB section with rows
// top-down.
#include <windows.h>

// A new 32-bit top-down DIB section of width x height (stride width x 4), its pixels at
// *pixels; null when it has no pixels or would not fit the header's 32-bit sizes.
// The caller owns it and deletes it with DeleteObject.
HBITMAP CreateTopDownSection(UINT width, UINT height, void** pixels);

// Fills section for image, a 32-bit DIB section with pixels, as CreateTopDownSection
// makes; false for any other bitmap or none. The header cannot tell the row order
// (Wine reports a positive height for a top-down section too): the caller knows it.
bool GetTopDownSection(HBITMAP image, DIBSECTION& section);
