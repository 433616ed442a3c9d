#pragma once
// JPEG files decoded by libjpeg-turbo straight to the size they are shown at: its DCT
// scaling decodes 1/2, 1/4 or 1/8 of each side for little more than the cost of the
// entropy decoding, where WIC (under Wine) can only decode the whole picture.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

struct DecodeLimits;

// What DecodeScaledJpeg returns for a JPEG it leaves to WIC: CMYK and YCCK (Adobe)
// pictures, whose colours need the conversion WIC makes, and 12-bit samples.
constexpr HRESULT kJpegNeedsOtherDecoder = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;

// The denominator (1, 2, 4 or 8) of the smallest of libjpeg's scales 1/8, 1/4, 1/2 and 1
// whose picture still covers, in both directions, fullWidth x fullHeight fitted into a
// box of shownWidth x shownHeight with its aspect kept (the side that meets the box is
// the box's; the other is in proportion, rounded to the nearest pixel). A side of
// libjpeg's scaled picture is the full side divided by the denominator, rounded up.
// A picture that fits the box unscaled takes 1 (never more than the full size). A box
// side of 0 sets no limit in that direction, so a box of 0 x 0 takes 1; so does a
// picture with no pixels.
UINT PickJpegScale(UINT fullWidth, UINT fullHeight, UINT shownWidth, UINT shownHeight);

// True when a picture of width x height covers, in both directions, fullWidth x
// fullHeight fitted into the box as PickJpegScale measures it; for a box of 0 x 0 or a
// picture with no pixels, when it is at least the full size.
bool CoversFittedPicture(uint64_t width, uint64_t height, UINT fullWidth, UINT fullHeight,
                         UINT shownWidth, UINT shownHeight);

struct ScaledJpeg {
    HBITMAP bitmap = nullptr;   // the caller's: it deletes it with DeleteObject
    UINT scaleDenominator = 0;  // the picture is 1/scaleDenominator of each full side
    UINT fullWidth = 0;         // the file's own size, before scaling
    UINT fullHeight = 0;
};

// Decodes the JPEG file at path (of any length) at the scale PickJpegScale gives for the
// box shownWidth x shownHeight (in the file's own orientation: the caller swaps the box's
// sides for a picture that its EXIF tag turns a quarter) into result->bitmap, a new
// 32-bit top-down DIB section (stride width x 4) of blue, green, red and alpha 255.
// Greyscale, YCbCr and RGB JPEGs, baseline or progressive, decode; the file is read in
// blocks, and the decode holds the scaled picture and libjpeg's working rows (for a
// progressive file also libjpeg's coefficients of the whole picture, capped at 512 MB).
// Returns S_OK with every field of result set; on failure result's bitmap is null and
// nothing is left to free:
//  - kJpegNeedsOtherDecoder for a CMYK, YCCK or 12-bit JPEG (WIC may decode it);
//  - WINCODEC_ERR_UNKNOWNIMAGEFORMAT for a file that is not a JPEG;
//  - HRESULT_FROM_WIN32(ERROR_HANDLE_EOF) for a file cut short, wherever the cut: no
//    partly decoded picture is returned (a file that lacks only its end marker counts
//    as cut);
//  - WINCODEC_ERR_BADIMAGE for data that libjpeg cannot decode; damage that libjpeg
//    only warns of (stray bytes before a marker, a corrupt block) still gives the
//    picture as libjpeg decodes it;
//  - WINCODEC_ERR_IMAGESIZEOUTOFRANGE for a scaled picture over 4 GB, which a DIB
//    section cannot hold; E_OUTOFMEMORY; the file system's HRESULT when the file cannot
//    be opened or read; E_INVALIDARG for a null path or result.
HRESULT DecodeScaledJpeg(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                         ScaledJpeg* result);

// The same for a JPEG held in data[0 .. size), which the caller keeps for the call; its
// end comes where size says, and data that end before the end marker count as cut.
HRESULT DecodeScaledJpegBytes(const unsigned char* data, size_t size, UINT shownWidth,
                              UINT shownHeight, ScaledJpeg* result);

// The sizes of a JPEG opened for its rows: the picture at its scale, and the file's own.
struct ScaledJpegSize {
    UINT width = 0;             // of the scaled picture
    UINT height = 0;
    UINT scaleDenominator = 0;  // the picture is 1/scaleDenominator of each full side
    UINT fullWidth = 0;
    UINT fullHeight = 0;
};

// A JPEG being decoded a few rows at a time; closed (and its file) by its pointer.
struct ScaledJpegRows;
struct ScaledJpegRowsCloser {
    void operator()(ScaledJpegRows* rows) const;
};
using ScaledJpegRowsPtr = std::unique_ptr<ScaledJpegRows, ScaledJpegRowsCloser>;

// Opens the JPEG file at path to be decoded row by row, top to bottom, at the scale
// DecodeScaledJpeg takes for the same box, and fills size. Holds libjpeg's working rows,
// never the picture (a progressive file: its coefficients, as DecodeScaledJpeg does;
// those bytes are asked of limits->reserve first when limits is given). Fails as
// DecodeScaledJpeg does, but for the 4 GB bitmap limit, which is that function's own;
// rows is then null.
HRESULT OpenScaledJpegRows(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                           const DecodeLimits* limits, ScaledJpegRowsPtr& rows,
                           ScaledJpegSize& size);

// Decodes the next count rows into pixels, each size.width pixels of blue, green, red and
// alpha 255, rows stride bytes apart; HRESULT_FROM_WIN32(ERROR_HANDLE_EOF) for rows past
// the last. Any failure of the decode (a file cut short) ends it: every later call gives
// the same.
HRESULT ReadScaledJpegRows(ScaledJpegRows& rows, UINT count, BYTE* pixels, size_t stride);

// Once every row is read: reads on to the end marker, so that a file cut after its last
// row fails as a cut file.
HRESULT FinishScaledJpegRows(ScaledJpegRows& rows);
