// Decoding and JPEG re-encoding through the platform's imaging codecs, on real files.
#include <gtest/gtest.h>

#include <wincodec.h>
#include <wrl/client.h>

#include <cstring>

#include "imaging/dib_section.h"
#include "platform/handles.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "imaging/image_strips.h"
#include "imaging/image_transform.h"
#include "imaging/scaled_encode.h"
#include "tests/imaging/test_images.h"

using Microsoft::WRL::ComPtr;

namespace {


OwnedBitmap Decode(const std::wstring& path)
{
    return OwnedBitmap(DecodeImageFile(path.c_str()));
}

// The bitmap's size and format as GDI reports them.
BITMAP InfoOf(const OwnedBitmap& image)
{
    BITMAP info = {};
    GetObjectW(image.get(), sizeof info, &info);
    return info;
}

TEST(DecodeImageFile, GivesTopDownBgraRowsOfTheFullSize)
{
    OwnedBitmap image = Decode(FixturePath(L"rgba_3x2.png"));
    ASSERT_TRUE(image);
    DIBSECTION section = {};
    ASSERT_EQ(int(sizeof section), GetObjectW(image.get(), sizeof section, &section));
    EXPECT_EQ(3, section.dsBm.bmWidth);
    EXPECT_EQ(2, section.dsBm.bmHeight);
    EXPECT_EQ(32, section.dsBm.bmBitsPixel);
    EXPECT_EQ(12, section.dsBm.bmWidthBytes);
    // Top row first; the transparent pixel keeps its colour, nothing is blended in.
    const uint8_t expected[24] = {
        0x00, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff,
        0xff, 0xff, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80, 0x1e, 0x14, 0x0a, 0x00,
    };
    EXPECT_EQ(0, memcmp(expected, section.dsBm.bmBits, sizeof expected));
}

struct DecodeCase {
    const wchar_t* file;
    int width, height;
    uint32_t left, right; // first and last pixel of the top row, 0xAARRGGBB
};

class DecodeFormats : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFormats, GivesTheFirstFrameAs32BitBgra)
{
    const DecodeCase& row = GetParam();
    OwnedBitmap image = Decode(FixturePath(row.file));
    ASSERT_TRUE(image);
    const BITMAP info = InfoOf(image);
    EXPECT_EQ(row.width, info.bmWidth);
    EXPECT_EQ(row.height, info.bmHeight);
    EXPECT_EQ(32, info.bmBitsPixel);
    EXPECT_EQ(row.width * 4, info.bmWidthBytes);
    EXPECT_EQ(row.left, PixelAt(image.get(), 0, 0));
    EXPECT_EQ(row.right, PixelAt(image.get(), row.width - 1, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeFormats,
    testing::Values(
        // second frame is blue
        DecodeCase{L"animated.gif", 4, 4, 0xffff0000, 0xffff0000},
        // second page is 7 x 2 and blue
        DecodeCase{L"multipage.tif", 5, 3, 0xff00ff00, 0xff00ff00},
        DecodeCase{L"palette.png", 4, 2, 0xffc80064, 0xff0064c8},
        DecodeCase{L"grey.png", 3, 3, 0xff606060, 0xff606060}));

TEST(DecodeImageFile, GivesNullForWhatItCannotDecode)
{
    TempFolder folder;
    const char text[] = "not an image\r\n";
    ASSERT_TRUE(WriteBytes(folder.File(L"notes.txt"), text, sizeof text - 1));
    // A header claiming 32768 x 32768: 4 GiB of pixels, one past the 32-bit sizes.
    std::vector<uint8_t> huge = BmpHeader(32768, 32768, 0);
    huge.resize(huge.size() + 64);
    ASSERT_TRUE(WriteBytes(folder.File(L"huge.bmp"), huge.data(), huge.size()));

    for (const wchar_t* name : {L"notes.txt", L"missing.png", L"huge.bmp"}) {
        SCOPED_TRACE(testing::Message() << name);
        EXPECT_FALSE(Decode(folder.File(name)));
    }
}

// The large images assemble_inputs.sh writes for the tests, as Wine sees them.
std::wstring GeneratedPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder) + L"\\..\\generated\\" + name;
}

// A decode counts only when every step worked: a BMP whose pixels stop short gives
// nothing, never a bitmap with black or stale rows.
TEST(DecodeImageFile, GivesNullForABmpCutShort)
{
    TempFolder folder;
    ASSERT_TRUE(WriteSolidBmp(folder.File(L"whole.bmp"), 40, 30, RGB(0, 200, 0)));
    std::vector<uint8_t> whole = BmpHeader(40, 30, 120 * 30);
    const size_t headers = whole.size();
    whole.resize(headers + 120 * 30, 0x80);
    ASSERT_TRUE(Decode(folder.File(L"whole.bmp")));
    for (size_t size : {headers, headers + 120 * 15, whole.size() - 1}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        ASSERT_TRUE(WriteBytes(folder.File(L"cut.bmp"), whole.data(), size));
        EXPECT_FALSE(Decode(folder.File(L"cut.bmp")));
    }
}

// What the platform's decoder does with a JPEG cut in the middle of its scan: Wine's
// gives nothing at all, so such a file can only get a page by its header.
TEST(DecodeImageFile, GivesNullForAJpegCutInItsScan)
{
    TempFolder folder;
    FILE* source = nullptr;
    ASSERT_EQ(0, _wfopen_s(&source, GeneratedPath(L"plasma.jpg").c_str(), L"rb"));
    std::vector<uint8_t> jpeg(1 << 20);
    jpeg.resize(fread(jpeg.data(), 1, jpeg.size(), source));
    fclose(source);
    ASSERT_GT(jpeg.size(), 20000u);
    ASSERT_TRUE(WriteBytes(folder.File(L"cut.jpg"), jpeg.data(), jpeg.size() / 2));
    EXPECT_FALSE(Decode(folder.File(L"cut.jpg")));
}

struct Reservation {
    int calls = 0;
    uint64_t bytes = 0;
};

void Reserve(void* context, uint64_t bytes)
{
    Reservation& reservation = *static_cast<Reservation*>(context);
    ++reservation.calls;
    reservation.bytes = bytes;
}

// A 30000 x 30000 PNG (a 3.6 GB bitmap) comes back scaled into the pixel budget with
// its aspect and colours, the room for it asked for first; its own size is reported.
TEST(DecodeImageFile, ScalesAHugeImageIntoThePixelBudget)
{
    Reservation reservation;
    DecodeLimits limits = kFullSizeDecode;
    limits.reserve = Reserve;
    limits.reserveContext = &reservation;
    FrameSize frame = {};
    HBITMAP decoded = nullptr;
    DecodeImageFile(nullptr, GeneratedPath(L"huge.png").c_str(), limits, &frame, &decoded);
    OwnedBitmap image(decoded);
    ASSERT_TRUE(image);
    EXPECT_EQ(30000u, frame.width);
    EXPECT_EQ(30000u, frame.height);
    const BITMAP info = InfoOf(image);
    EXPECT_EQ(info.bmWidth, info.bmHeight);
    EXPECT_LE(uint64_t(info.bmWidth) * info.bmHeight, kDecodePixelBudget);
    EXPECT_GT(info.bmWidth, 8000);
    EXPECT_EQ(1, reservation.calls);
    EXPECT_EQ(uint64_t(info.bmWidth) * info.bmHeight * 4, reservation.bytes);
    const int quarter = info.bmWidth / 4;
    EXPECT_EQ(0xffff0000u, PixelAt(image.get(), quarter, quarter));          // red
    EXPECT_EQ(0xff00a000u, PixelAt(image.get(), 3 * quarter, quarter));      // green
    EXPECT_EQ(0xff0000ffu, PixelAt(image.get(), quarter, 3 * quarter));      // blue
    EXPECT_EQ(0xffffffffu, PixelAt(image.get(), 3 * quarter, 3 * quarter));  // white
}

// A 20000 x 100 image fits the pixel budget whole; a limit on the long side scales
// both sides alike. The frame keeps its own size either way.
TEST(DecodeImageFile, LongThinImageKeepsItsAspect)
{
    const struct { DecodeLimits limits; int width, height; } cases[] = {
        {kFullSizeDecode, 20000, 100},
        {{kDecodePixelBudget, 1000}, 1000, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FrameSize frame = {};
        HBITMAP decoded = nullptr;
        EXPECT_EQ(S_OK, DecodeImageFile(nullptr, GeneratedPath(L"wide.png").c_str(), c.limits,
                                        &frame, &decoded));
        OwnedBitmap image(decoded);
        if (!image)
            continue;   // the other case still runs
        const BITMAP info = InfoOf(image);
        EXPECT_EQ(c.width, info.bmWidth);
        EXPECT_EQ(c.height, info.bmHeight);
        EXPECT_EQ(20000u, frame.width);
        EXPECT_EQ(100u, frame.height);
        EXPECT_EQ(0xffff0000u, PixelAt(image.get(), c.width / 100, c.height / 2));
        EXPECT_EQ(0xff0000ffu, PixelAt(image.get(), c.width - 1 - c.width / 100, c.height / 2));
    }
}

TEST(EncodeJpegFile, IntoAMissingFolderWritesNothing)
{
    TempFolder folder;
    OwnedBitmap image = Decode(FixturePath(L"rgba_3x2.png"));
    ASSERT_TRUE(image);
    const std::wstring missingFolder = folder.File(L"missing");
    EXPECT_TRUE(FAILED(EncodeJpegFile(image.get(), (missingFolder + L"\\out.jpg").c_str(), 90)));
    EXPECT_FALSE(FileExists(missingFolder));
}

// A 24 x 16 BMP, the top 8 rows one colour and the bottom 8 another (BMP rows are
// stored bottom-up).
bool WriteTwoColourBmp(const std::wstring& path, COLORREF top, COLORREF bottom)
{
    std::vector<uint8_t> bytes = BmpHeader(24, 16, 24 * 3 * 16);
    for (int y = 15; y >= 0; --y) {
        const COLORREF colour = y < 8 ? top : bottom;
        for (int x = 0; x < 24; ++x)
            bytes.insert(bytes.end(), {GetBValue(colour), GetGValue(colour), GetRValue(colour)});
    }
    return WriteBytes(path, bytes.data(), bytes.size());
}

TEST(EncodeJpegFile, WritesAJpegThatDecodesToTheSamePicture)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTwoColourBmp(folder.File(L"source.bmp"), RGB(30, 120, 200), RGB(200, 40, 40)));
    OwnedBitmap image = Decode(folder.File(L"source.bmp"));
    ASSERT_TRUE(image);
    for (int quality : {90, 150, -5}) {
        SCOPED_TRACE(testing::Message() << "quality " << quality);
        const std::wstring jpeg = folder.File(L"out.jpg");
        DeleteFileW(jpeg.c_str());
        EXPECT_EQ(S_OK, EncodeJpegFile(image.get(), jpeg.c_str(), quality));
        OwnedBitmap decoded = Decode(jpeg);
        ASSERT_TRUE(decoded);
        const BITMAP info = InfoOf(decoded);
        EXPECT_EQ(24, info.bmWidth);
        EXPECT_EQ(16, info.bmHeight);
        // Quality 0 is honoured: its colours are a JPEG's coarsest, only its size is kept.
        if (quality < 0)
            continue;
        const uint32_t pixel = PixelAt(decoded.get(), 12, 3);
        EXPECT_NEAR(200, int(pixel & 0xff), 8);
        EXPECT_NEAR(120, int((pixel >> 8) & 0xff), 8);
        EXPECT_NEAR(30, int((pixel >> 16) & 0xff), 8);
        const uint32_t below = PixelAt(decoded.get(), 12, 12);   // the right way up
        EXPECT_NEAR(40, int(below & 0xff), 8);
        EXPECT_NEAR(200, int((below >> 16) & 0xff), 8);
    }
    // The bitmap handed to the encoder stays the caller's and unchanged.
    EXPECT_EQ(0xff1e78c8u, PixelAt(image.get(), 0, 0));
}

// A 24 x 200 BMP in bands of 40 rows, so that band edges fall inside the encoder's
// strips and strip edges inside the bands; the last strip is a short one.
std::vector<uint8_t> BandedBmp()
{
    const COLORREF bands[] = {RGB(30, 120, 200), RGB(200, 40, 40), RGB(20, 180, 60),
                              RGB(240, 220, 30), RGB(90, 30, 150)};
    std::vector<uint8_t> bytes = BmpHeader(24, 200, 24 * 3 * 200);
    for (int y = 199; y >= 0; --y) {
        const COLORREF colour = bands[y / 40];
        for (int x = 0; x < 24; ++x)
            bytes.insert(bytes.end(), {GetBValue(colour), GetGValue(colour), GetRValue(colour)});
    }
    return bytes;
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = nullptr;
    if (_wfopen_s(&file, path.c_str(), L"rb") != 0)
        return bytes;
    uint8_t block[4096];
    for (size_t read; (read = fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + read);
    fclose(file);
    return bytes;
}

// The frame of the image file at path streamed a strip at a time into a JPEG at its
// own size, as the assembly writes a picture the resolution limit leaves as it is;
// frame, when not null, receives the frame's own size.
HRESULT StreamToJpeg(const std::wstring& path, const DecodeLimits& limits, FrameSize* frame,
                     const std::wstring& jpeg, int quality)
{
    ImageStrips strips;
    const HRESULT status = OpenImageStrips(nullptr, path.c_str(), 0, limits, strips);
    if (FAILED(status))
        return status;
    if (frame)
        *frame = strips.image.own;
    return WriteStripsScaled(strips, {strips.width, strips.height},
                             {jpeg.c_str(), false, quality, nullptr});
}

// One case of the test below; an assertion ends this case only.
void ExpectStreamedAsWhole(const TempFolder& folder, const std::wstring& path, UINT width,
                           UINT height)
{
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const std::wstring streamed = folder.File(L"streamed.jpg");
    const std::wstring whole = folder.File(L"whole.jpg");
    FrameSize frame = {};
    ASSERT_EQ(S_OK, StreamToJpeg(path, kFullSizeDecode, &frame, streamed, 100));
    EXPECT_EQ(width, frame.width);
    EXPECT_EQ(height, frame.height);
    OwnedBitmap image = Decode(path);
    ASSERT_TRUE(image);
    ASSERT_TRUE(ComposeOnWhite(image.get()));
    ASSERT_EQ(S_OK, EncodeJpegFile(image.get(), whole.c_str(), 100));
    const std::vector<uint8_t> streamedBytes = ReadFileBytes(streamed);
    EXPECT_GT(streamedBytes.size(), 100u);
    EXPECT_TRUE(streamedBytes == ReadFileBytes(whole));
}

// Streamed a strip at a time, the picture reaches the encoder exactly as a whole
// decode composed over white does: the two JPEG files are the same bytes.
TEST(WriteStripsScaled, WritesWhatAWholeDecodeWrites)
{
    TempFolder folder;
    const std::vector<uint8_t> banded = BandedBmp();
    ASSERT_TRUE(WriteBytes(folder.File(L"banded.bmp"), banded.data(), banded.size()));
    ExpectStreamedAsWhole(folder, folder.File(L"banded.bmp"), 24, 200);
    // One pixel transparent, one half; the file this leaves is judged below.
    ExpectStreamedAsWhole(folder, FixturePath(L"rgba_3x2.png"), 3, 2);
    // Judged on its own: the transparent pixel comes out white.
    OwnedBitmap decoded = Decode(folder.File(L"streamed.jpg"));
    ASSERT_TRUE(decoded);
    const uint32_t pixel = PixelAt(decoded.get(), 2, 1);
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_GE((pixel >> shift) & 0xFF, 200u) << std::hex << pixel;
}

// Every strip must be read: a BMP whose pixels stop short, early or in the last
// strip, gives a failure, never a JPEG with black or stale rows.
TEST(WriteStripsScaled, FailsForABmpCutShort)
{
    TempFolder folder;
    const std::vector<uint8_t> whole = BandedBmp();
    const size_t headers = whole.size() - 24 * 3 * 200;
    const std::wstring jpeg = folder.File(L"out.jpg");
    for (size_t size : {headers, headers + 72 * 100, whole.size() - 1, whole.size()}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        ASSERT_TRUE(WriteBytes(folder.File(L"cut.bmp"), whole.data(), size));
        EXPECT_EQ(size == whole.size(),
                  SUCCEEDED(StreamToJpeg(folder.File(L"cut.bmp"), kFullSizeDecode, nullptr, jpeg, 90)));
    }
}

// Scaled down to the limits, the image asks for the room of one strip of the scaled
// width, not of a bitmap, and reports the frame's own size.
TEST(WriteStripsScaled, ClaimsOneStripOfTheScaledImage)
{
    TempFolder folder;
    Reservation reservation;
    DecodeLimits limits = {kDecodePixelBudget, 1000};
    limits.reserve = Reserve;
    limits.reserveContext = &reservation;
    FrameSize frame = {};
    const std::wstring jpeg = folder.File(L"wide.jpg");
    ASSERT_EQ(S_OK, StreamToJpeg(GeneratedPath(L"wide.png"), limits, &frame, jpeg, 90));
    EXPECT_EQ(20000u, frame.width);
    EXPECT_EQ(100u, frame.height);
    EXPECT_EQ(1, reservation.calls);
    EXPECT_EQ(1000u * 4 * 64, reservation.bytes);
    OwnedBitmap decoded = Decode(jpeg);
    ASSERT_TRUE(decoded);
    const BITMAP info = InfoOf(decoded);
    EXPECT_EQ(1000, info.bmWidth);
    EXPECT_EQ(5, info.bmHeight);
}

} // namespace
