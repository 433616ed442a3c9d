/*
 * Changes decoded 32-bit pixels directly in memory. Turning fills a new bitmap by working out, for
 * each shown pixel, which stored pixel it comes from; composing over white overwrites the colours
 * where they lie. UprightOnWhite chains the two, turn first, for an orientation such as
 * ReadImageFileOrientation returns.
 */
#include "imaging/image_transform.h"

#include <cstdint>
#include <cstring>

#include "imaging/dib_section.h"
#include "imaging/file_access.h"
#include "pdfwriter/exif_reader.h"

namespace {

// The pixels of a 32-bit top-down DIB section.
struct PixelRows {
    uint8_t* bits;
    int width;
    int height;
    size_t stride;
};

bool GetPixelRows(HBITMAP image, PixelRows& rows)
{
    DIBSECTION section = {};
    if (!GetTopDownSection(image, section))
        return false;
    GdiFlush();   // GDI may still be drawing into the section
    rows = {static_cast<uint8_t*>(section.dsBm.bmBits), section.dsBm.bmWidth,
            section.dsBm.bmHeight, size_t(section.dsBm.bmWidthBytes)};
    return true;
}

uint8_t* Row(const PixelRows& rows, int y)
{
    return rows.bits + size_t(y) * rows.stride;
}

// Where shown pixel (x, y) comes from: with swap the shown row runs down a stored
// column (5..8); the flips then mirror the stored coordinates.
struct SourceMap {
    bool swap;
    bool flipX;
    bool flipY;
};

// Indexed by the orientation itself; entries 0 and 1 only keep the numbering aligned, as
// OrientBitmap turns those values away first.
constexpr SourceMap kSourceMaps[9] = {
    {false, false, false}, {false, false, false},
    {false, true, false},  {false, true, true},  {false, false, true},   // 2, 3, 4
    {true, false, false},  {true, false, true},  {true, true, true},     // 5, 6, 7
    {true, true, false},                                                // 8
};

}  // namespace

HBITMAP OrientBitmap(HBITMAP image, int orientation)
{
    PixelRows source = {};
    if (orientation < 2 || orientation > 8 || !GetPixelRows(image, source))
        return nullptr;
    const SourceMap& map = kSourceMaps[orientation];
    const int width = map.swap ? source.height : source.width;
    const int height = map.swap ? source.width : source.height;
    void* pixels = nullptr;
    HBITMAP result = CreateTopDownSection(UINT(width), UINT(height), &pixels);
    if (!result)
        return nullptr;
    uint32_t* out = static_cast<uint32_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For orientation 6 and a stored 4 x 3 image the result is 3 x 4: shown (0, 0) starts
            // as stored (0, 0), and flipY makes it (0, 2), the bottom-left pixel. Shown (2, 0)
            // comes from stored (0, 0).
            int sourceX = map.swap ? y : x;
            int sourceY = map.swap ? x : y;
            if (map.flipX)
                sourceX = source.width - 1 - sourceX;
            if (map.flipY)
                sourceY = source.height - 1 - sourceY;
            // out runs on across row ends without a step, because 32-bit rows carry no padding.
            std::memcpy(out++, Row(source, sourceY) + size_t(sourceX) * 4, 4);
        }
    }
    return result;
}

void ComposeRowsOnWhite(uint8_t* pixels, size_t stride, UINT width, UINT rows)
{
    for (UINT y = 0; y < rows; ++y) {
        uint8_t* pixel = pixels + size_t(y) * stride;
        for (UINT x = 0; x < width; ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            if (alpha == 255)
                continue;
            const unsigned white = 255 * (255 - alpha);
            // Adding 127 rounds to nearest: colour 100 at alpha 128 gives (12800 + 32385 + 127) /
            // 255 = 177. The largest possible sum, 65152, still divides to 255, so the byte cannot
            // overflow.
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = uint8_t((pixel[channel] * alpha + white + 127) / 255);
            pixel[3] = 255;
        }
    }
}

bool ComposeOnWhite(HBITMAP image)
{
    PixelRows rows = {};
    if (!GetPixelRows(image, rows))
        return false;
    ComposeRowsOnWhite(rows.bits, rows.stride, UINT(rows.width), UINT(rows.height));
    return true;
}

int ReadImageFileOrientation(const wchar_t* path)
{
    FPDF_FILEACCESS access{};
    const FileHandle file = OpenFileAccess(path, access);
    if (!file)
        return 1;
    return ReadJpegOrientation(access);
}

HBITMAP UprightOnWhite(HBITMAP image, int orientation)
{
    // Null means either that no turn is needed or that none could be made, and both keep image;
    // the original is deleted only once its replacement exists.
    if (HBITMAP turned = OrientBitmap(image, orientation)) {
        DeleteObject(image);
        image = turned;
    }
    ComposeOnWhite(image);
    return image;
}
