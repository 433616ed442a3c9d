#pragma once
// JPEG files written by libjpeg-turbo, whose quality setting is honoured everywhere
// (Wine's WIC encoder ignores "ImageQuality").
#include <windows.h>

#include <cstddef>

// Rows asked of a strip reader at a time (fewer for the last strip): a caller that
// copies rows into a buffer of its own needs one of this many rows.
constexpr UINT kJpegStripRows = 64;

// Gives rows top .. top + rows - 1 of the picture: *pixels receives the address of the
// first of them and *stride the bytes from one row to the next (at least width x 4).
// Each row is width 32-bit pixels, blue, green, red and a fourth byte that is ignored
// (the caller has composed any transparency on white). The rows need only stay valid
// until the reader is called again or the write ends. A failure ends the write with
// that HRESULT.
using JpegStripReader = HRESULT (*)(void* context, UINT top, UINT rows, const BYTE** pixels,
                                    size_t* stride);

// Writes a width x height baseline JPEG file at path (of any length; an existing file is
// replaced) with quality, clamped to 0..100: the luma and chroma tables of libjpeg's
// quality scale, full-resolution chroma (4:4:4) at 90 and above, chroma halved both
// ways (4:2:0) below. The pixels come from readStrip, called with context, top to
// bottom in strips of kJpegStripRows rows; the encoder itself holds one buffer of
// output bytes and libjpeg's working state, never the whole picture.
// Returns S_OK once the file is complete; on any failure (E_INVALIDARG for a size of 0
// or over 65,500 a side or no reader, the file system's HRESULT for a path that cannot
// be written or a write that fails, the reader's own, E_OUTOFMEMORY) the partly written
// file is deleted before returning.
HRESULT WriteJpegFromStrips(const wchar_t* path, UINT width, UINT height, int quality,
                            JpegStripReader readStrip, void* context);

// The same with any callable taking (UINT top, UINT rows, const BYTE*& pixels,
// size_t& stride) and returning an HRESULT, such as a lambda.
template <typename ReadStrip>
HRESULT WriteJpegFromStrips(const wchar_t* path, UINT width, UINT height, int quality,
                            ReadStrip& readStrip)
{
    return WriteJpegFromStrips(
        path, width, height, quality,
        [](void* context, UINT top, UINT rows, const BYTE** pixels, size_t* stride) {
            return (*static_cast<ReadStrip*>(context))(top, rows, *pixels, *stride);
        },
        &readStrip);
}
