// Turning, flipping and composing over white, on real files: a BMP written here,
// the exiftool-tagged JPEGs against ImageMagick's -auto-orient of each, and a PNG
// with transparent pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib_section.h"
#include "platform/handles.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "imaging/image_transform.h"
#include "pdfwriter/exif_reader.h"
#include "tests/common/exif_corners.h"
#include "tests/imaging/test_images.h"

namespace {


// Decoded from a 24-bit BMP written here: pixel x, y has blue x, green y, red 0.
OwnedBitmap NumberedBitmap(const TempFolder& folder, int width, int height)
{
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16, width 2
    // needs 6 and gets 8.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bytes = BmpHeader(width, height, uint32_t(stride * height));
    for (int y = height - 1; y >= 0; --y) {   // rows bottom-up
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = uint8_t(x);
            // y counts from the top of the picture although the bottom row is written first, so
            // green is the row as seen.
            row[size_t(x) * 3 + 1] = uint8_t(y);
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    const std::wstring path = folder.File(L"numbered.bmp");
    // The empty result makes the caller's ASSERT_TRUE end its test.
    if (!WriteBytes(path, bytes.data(), bytes.size()))
        return OwnedBitmap();
    return OwnedBitmap(DecodeImageFile(path.c_str()));
}

// What PixelAt should give for a NumberedBitmap pixel: Numbered(4, 0) is 0xFF000004 and
// Numbered(0, 2) is 0xFF000200. Alpha is full because the 24-bit source has none. Both coordinates
// must stay within 0 to 255, or x would spill into green.
uint32_t Numbered(int x, int y)
{
    return 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
}

BITMAP Info(HBITMAP bitmap)
{
    // Stays all zero when GetObjectW fails, so a null bitmap reports a size of 0 x 0.
    BITMAP info = {};
    GetObjectW(bitmap, sizeof info, &info);
    return info;
}

uint32_t PixelAtCorner(HBITMAP bitmap, Corner corner)
{
    const BITMAP info = Info(bitmap);
    const int right = info.bmWidth - 1;
    const int bottom = info.bmHeight - 1;
    switch (corner) {
    case TL: return PixelAt(bitmap, 0, 0);
    case TR: return PixelAt(bitmap, right, 0);
    case BL: return PixelAt(bitmap, 0, bottom);
    default: return PixelAt(bitmap, right, bottom);
    }
}

TEST(OrientBitmap, PutsTheStoredCornersWhereTheTagShowsThem)
{
    TempFolder folder;
    // Unequal sides make a quarter turn show in the size, and the numbering makes every corner's
    // pixel different.
    OwnedBitmap stored = NumberedBitmap(folder, 5, 3);
    ASSERT_TRUE(stored);
    for (const CornerCase& row : kExifCorners) {
        if (row.orientation == 1)
            continue;   // nothing to do: no new bitmap
        OwnedBitmap shown(OrientBitmap(stored.get(), row.orientation));
        ASSERT_TRUE(shown) << row.orientation;
        const BITMAP info = Info(shown.get());
        // Orientations 5 to 8 swap rows and columns, so 5 x 3 becomes 3 x 5; 2 to 4 keep the size.
        const bool turned = row.orientation >= 5;
        EXPECT_EQ(info.bmWidth, turned ? 3 : 5) << row.orientation;
        EXPECT_EQ(info.bmHeight, turned ? 5 : 3) << row.orientation;
        EXPECT_EQ(info.bmWidthBytes, info.bmWidth * 4);
        const int tag = row.orientation;
        // Each row names the corner where a stored corner must appear. Under orientation 6, a
        // quarter turn clockwise, the stored top left shows at the top right, so pixel (2, 0) of
        // the 3 x 5 result must be Numbered(0, 0). Three corners settle it, as the fourth has one
        // place left.
        EXPECT_EQ(PixelAtCorner(shown.get(), row.storedTopLeft), Numbered(0, 0)) << tag;
        EXPECT_EQ(PixelAtCorner(shown.get(), row.storedTopRight), Numbered(4, 0)) << tag;
        EXPECT_EQ(PixelAtCorner(shown.get(), row.storedBottomLeft), Numbered(0, 2)) << tag;
    }
    // The original is left as it was.
    EXPECT_EQ(PixelAt(stored.get(), 4, 0), Numbered(4, 0));
}

TEST(OrientBitmap, HasNothingToDoForUprightOrUnknownValuesOrNoSection)
{
    TempFolder folder;
    OwnedBitmap stored = NumberedBitmap(folder, 2, 2);
    ASSERT_TRUE(stored);
    // 1 is upright already; the others lie outside the EXIF range of 1 to 8.
    for (int orientation : {1, 0, 9, -1})
        EXPECT_EQ(OrientBitmap(stored.get(), orientation), nullptr) << orientation;
    // CreateBitmap makes a device-dependent bitmap, which has no section memory to read.
    // Orientation 6 is a real turn, so the null result must come from the kind of bitmap.
    OwnedBitmap device(CreateBitmap(2, 2, 1, 32, nullptr));
    EXPECT_EQ(OrientBitmap(device.get(), 6), nullptr);
    EXPECT_EQ(OrientBitmap(nullptr, 6), nullptr);
}

std::vector<unsigned char> ReadFile(const std::wstring& path)
{
    // Binary mode keeps carriage returns and Ctrl-Z bytes as they are; a file that cannot be
    // opened gives an empty vector.
    std::ifstream stream(path.c_str(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(stream),
                                      std::istreambuf_iterator<char>());
}

std::wstring OrientationFixture(const std::wstring& name)
{
    return std::wstring(QW_ORIENTATION_FIXTURES) + L"\\" + name;
}

std::wstring TaggedFixture(int tag)
{
    return OrientationFixture(L"orientation_" + std::to_wstring(tag) + L".jpg");
}

// The largest difference of any channel between two bitmaps of the same size.
int LargestDifference(HBITMAP a, HBITMAP b)
{
    // Only the first bitmap's size bounds the loops, so callers compare the sizes first.
    const BITMAP infoA = Info(a);
    int largest = 0;
    for (int y = 0; y < infoA.bmHeight; ++y) {
        for (int x = 0; x < infoA.bmWidth; ++x) {
            const uint32_t pa = PixelAt(a, x, y);
            const uint32_t pb = PixelAt(b, x, y);
            // Shifts 0, 8 and 16 cover blue, green and red; alpha at 24 is left out.
            for (int shift = 0; shift < 24; shift += 8) {
                const int difference =
                    std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF));
                largest = difference > largest ? difference : largest;
            }
        }
    }
    return largest;
}

// Each tagged JPEG, decoded and turned by its tag, shows what ImageMagick's
// -auto-orient shows: the same flat blocks in the same places.
TEST(OrientBitmap, ShowsTheTaggedPhotosAsImageMagickDoes)
{
    // Starts at 2 because OrientBitmap returns null for 1, which would fail the check on the shown
    // bitmap.
    for (int tag = 2; tag <= 8; ++tag) {
        const std::wstring jpeg = TaggedFixture(tag);
        const std::vector<unsigned char> bytes = ReadFile(jpeg);
        ASSERT_FALSE(bytes.empty());
        // Confirms the fixture still carries its tag, so a mismatch further down points to the
        // turn and not to the file.
        ASSERT_EQ(ReadJpegOrientation(bytes.data(), bytes.size()), tag);
        OwnedBitmap stored(DecodeImageFile(jpeg.c_str()));
        ASSERT_TRUE(stored);
        OwnedBitmap shown(OrientBitmap(stored.get(), tag));
        ASSERT_TRUE(shown);
        OwnedBitmap expected(DecodeImageFile(
            OrientationFixture(L"upright_" + std::to_wstring(tag) + L".png").c_str()));
        ASSERT_TRUE(expected);
        ASSERT_EQ(Info(shown.get()).bmWidth, Info(expected.get()).bmWidth) << tag;
        ASSERT_EQ(Info(shown.get()).bmHeight, Info(expected.get()).bmHeight) << tag;
        // The JPEG is lossy, so each channel may be off by up to 6 levels; a misplaced block would
        // differ by far more wherever the colours are distinct.
        EXPECT_LE(LargestDifference(shown.get(), expected.get()), 6) << tag;
    }
}

TEST(ReadImageFileOrientation, ReadsTheTagFromTheFile)
{
    for (int tag = 1; tag <= 8; ++tag) {
        const std::wstring jpeg = TaggedFixture(tag);
        EXPECT_EQ(ReadImageFileOrientation(jpeg.c_str()), tag);
    }
    // An image with no tag and a file that does not exist both read as upright, so callers can
    // pass the result on without a special case.
    EXPECT_EQ(ReadImageFileOrientation(FixturePath(L"rgba_3x2.png").c_str()), 1);
    EXPECT_EQ(ReadImageFileOrientation(FixturePath(L"missing.jpg").c_str()), 1);
}

// A turn gives a new bitmap and deletes the stored one; upright, only the alpha changes.
TEST(UprightOnWhite, TurnsAndComposesTakingTheCallersBitmap)
{
    const std::wstring jpeg = OrientationFixture(L"orientation_6.jpg");
    // A raw handle, because UprightOnWhite takes the bitmap over; an OwnedBitmap here would delete
    // it a second time.
    HBITMAP stored = DecodeImageFile(jpeg.c_str());
    ASSERT_TRUE(stored);
    OwnedBitmap shown(UprightOnWhite(stored, ReadImageFileOrientation(jpeg.c_str())));
    ASSERT_TRUE(shown);
    EXPECT_NE(shown.get(), stored);
    BITMAP gone = {};
    // GetObjectW returns 0 for a handle that no longer names an object, which shows the stored
    // bitmap was deleted.
    EXPECT_EQ(GetObjectW(stored, sizeof gone, &gone), 0);
    OwnedBitmap expected(DecodeImageFile(OrientationFixture(L"upright_6.png").c_str()));
    ASSERT_EQ(Info(shown.get()).bmWidth, 16);
    EXPECT_LE(LargestDifference(shown.get(), expected.get()), 6);

    HBITMAP transparent = DecodeImageFile(FixturePath(L"rgba_3x2.png").c_str());
    ASSERT_TRUE(transparent);
    OwnedBitmap composed(UprightOnWhite(transparent, 1));
    // With nothing to turn, the same handle comes back, so from here composed is its one owner.
    EXPECT_EQ(composed.get(), transparent);
    EXPECT_EQ(PixelAt(composed.get(), 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(UprightOnWhite(nullptr, 6), nullptr);
}

// Arguments go in memory order, lowest byte first, to match PixelAt's 0xAARRGGBB: Bgra(0, 0, 255,
// 255) is 0xFFFF0000, opaque red.
uint32_t Bgra(unsigned blue, unsigned green, unsigned red, unsigned alpha)
{
    return blue | green << 8 | red << 16 | alpha << 24;
}

// rgba_3x2.png: red, green, blue / white, grey 128 at alpha 128, (10, 20, 30) at
// alpha 0. The decoder's alpha is straight: the grey keeps 128, not 64.
TEST(ComposeOnWhite, BlendsStraightAlphaOverWhite)
{
    OwnedBitmap image(DecodeImageFile(FixturePath(L"rgba_3x2.png").c_str()));
    ASSERT_TRUE(image);
    ASSERT_EQ(PixelAt(image.get(), 1, 1), Bgra(128, 128, 128, 128));
    ASSERT_TRUE(ComposeOnWhite(image.get()));
    // Indexed [y][x]. Opaque pixels keep their colour, and at alpha 0 the hidden (10, 20, 30)
    // counts for nothing: 10 x 0 / 255 + 255 x 255 / 255 = 255.
    const uint32_t expected[2][3] = {
        {Bgra(0, 0, 255, 255), Bgra(0, 255, 0, 255), Bgra(255, 0, 0, 255)},
        // 128 x 128 / 255 + 255 x 127 / 255 = 191.25
        {Bgra(255, 255, 255, 255), Bgra(191, 191, 191, 255), Bgra(255, 255, 255, 255)},
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(image.get(), x, y), expected[y][x]) << x << "," << y;
    OwnedBitmap device(CreateBitmap(2, 2, 1, 32, nullptr));
    EXPECT_FALSE(ComposeOnWhite(device.get()));
}

// Re-encoded after composing, the transparent pixel comes back white, not the black
// or the hidden colour that the JPEG encoder would otherwise keep.
TEST(ComposeOnWhite, ReencodedTransparencyIsWhite)
{
    TempFolder folder;
    OwnedBitmap image(DecodeImageFile(FixturePath(L"rgba_3x2.png").c_str()));
    ASSERT_TRUE(image);
    ASSERT_TRUE(ComposeOnWhite(image.get()));
    const std::wstring jpeg = folder.File(L"composed.jpg");
    ASSERT_EQ(S_OK, EncodeJpegFile(image.get(), jpeg.c_str(), 100));
    OwnedBitmap decoded(DecodeImageFile(jpeg.c_str()));
    ASSERT_TRUE(decoded);
    const uint32_t pixel = PixelAt(decoded.get(), 2, 1);
    // The whole 3 x 2 picture shares one 8 x 8 JPEG block with its strong colours, so white may
    // come back slightly off. 200 allows for that, yet black or the hidden (10, 20, 30) would fall
    // far below it.
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_GE((pixel >> shift) & 0xFF, 200u) << std::hex << pixel;
}

}  // namespace
