// The scaled libjpeg-turbo decoder on real files: the scale picked for a shown size,
// picture sizes against djpeg's, pixels against WIC's full decode, and files it must
// refuse without a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "imaging/jpeg_scaled_decoder.h"
#include "tests/imaging/test_images.h"
#include "tests/imaging/turbo_test_files.h"

namespace {

struct ScaleCase {
    UINT fullWidth, fullHeight, shownWidth, shownHeight;
    UINT denominator;
};

class PickScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(PickScale, GivesTheSmallestScaleThatCoversTheFittedSize)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(c.denominator, PickJpegScale(c.fullWidth, c.fullHeight, c.shownWidth, c.shownHeight));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PickScale,
    testing::Values(
        ScaleCase{4000, 3000, 500, 375, 8},    // exactly 1/8
        ScaleCase{4000, 3000, 501, 375, 8},    // the height meets the box: 500 x 375
        ScaleCase{4000, 3000, 501, 376, 4},    // 501 wide is past 1/8's 500
        ScaleCase{4000, 3000, 1000, 750, 4},
        ScaleCase{4000, 3000, 1001, 760, 2},
        ScaleCase{4000, 3000, 2000, 1500, 2},
        ScaleCase{4000, 3000, 2001, 1501, 1},
        ScaleCase{4000, 3000, 4000, 3000, 1},
        ScaleCase{4000, 3000, 8000, 6000, 1},  // never past the full size
        ScaleCase{3000, 4000, 375, 500, 8},    // portrait
        ScaleCase{3000, 4000, 800, 500, 8},    // a wide box: the height meets it
        ScaleCase{4001, 3001, 501, 376, 8},    // 1/8 rounds up to 501 x 376
        ScaleCase{4001, 3001, 502, 377, 4},
        ScaleCase{1001, 667, 251, 168, 4},     // the fitted height of 167.25 is 167
        ScaleCase{1001, 667, 251, 169, 4},
        ScaleCase{4001, 3000, 501, 376, 4},    // 375.66 is 376, one past 1/8's 375
        ScaleCase{4000, 3000, 1, 1, 8},        // nothing smaller than 1/8
        ScaleCase{7, 5, 1, 1, 8},
        ScaleCase{65500, 65500, 9000, 9000, 4},
        ScaleCase{4000, 3000, 0, 375, 8},      // a side of 0 sets no limit that way
        ScaleCase{4000, 3000, 1000, 0, 4},
        ScaleCase{4000, 3000, 0, 0, 1},
        ScaleCase{0, 0, 100, 100, 1}));

// The box at which scale 1/denominator gives the picture exactly.
struct DjpegSize {
    UINT denominator, width, height;
};

std::vector<DjpegSize> ReadDjpegSizes()
{
    std::vector<DjpegSize> sizes;
    FILE* file = nullptr;
    if (_wfopen_s(&file, InputPath(L"djpeg_sizes.txt").c_str(), L"r") != 0)
        return sizes;
    DjpegSize size;
    while (fscanf(file, "%u %u %u", &size.denominator, &size.width, &size.height) == 3)
        sizes.push_back(size);
    fclose(file);
    return sizes;
}

// Each scale's picture is the size djpeg -scale gives for the same file.
TEST(DecodeScaledJpeg, GivesDjpegsSizeAtEachScale)
{
    const std::vector<DjpegSize> sizes = ReadDjpegSizes();
    ASSERT_EQ(4u, sizes.size());
    for (const DjpegSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << "1/" << size.denominator);
        ScaledJpeg result;
        ASSERT_EQ(S_OK, DecodeScaledJpeg(InputPath(L"ycc420.jpg").c_str(), size.width,
                                         size.height, &result));
        OwnedBitmap owned(result.bitmap);
        EXPECT_EQ(size.denominator, result.scaleDenominator);
        EXPECT_EQ(1001u, result.fullWidth);
        EXPECT_EQ(667u, result.fullHeight);
        const Pixels pixels = PixelsOf(result.bitmap);
        EXPECT_EQ(int(size.width), pixels.width);
        EXPECT_EQ(int(size.height), pixels.height);
        EXPECT_EQ(size_t(size.width) * 4, pixels.stride);
    }
}

struct PixelCase {
    const wchar_t* file;
    UINT denominator;
    // The mean difference allowed from WIC's decode averaged down (0.2 to 0.45 here).
    double limit;
};

class AgainstWic : public testing::TestWithParam<PixelCase> {};

TEST_P(AgainstWic, PixelsAreCloseToAFullDecodeScaledDown)
{
    const PixelCase& c = GetParam();
    const std::wstring path = InputPath(c.file);
    OwnedBitmap full(DecodeImageFile(path.c_str()));
    const Pixels wic = PixelsOf(full.get());
    ASSERT_EQ(1001, wic.width);
    const UINT shownWidth = (1001 + c.denominator - 1) / c.denominator;
    ScaledJpeg result;
    ASSERT_EQ(S_OK, DecodeScaledJpeg(path.c_str(), shownWidth, 0, &result));
    OwnedBitmap owned(result.bitmap);
    ASSERT_EQ(c.denominator, result.scaleDenominator);
    const Pixels ours = PixelsOf(result.bitmap);
    ASSERT_EQ(int(shownWidth), ours.width);
    EXPECT_LT(MeanDifference(wic, ours, int(c.denominator)), c.limit);
    bool opaque = true;
    bool grey = true;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const uint8_t* pixel = ours.At(x, y);
            opaque = opaque && pixel[3] == 255;
            grey = grey && pixel[0] == pixel[1] && pixel[1] == pixel[2];
        }
    EXPECT_TRUE(opaque);
    EXPECT_EQ(wcscmp(c.file, L"gray.jpg") == 0, grey);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AgainstWic,
    testing::Values(PixelCase{L"ycc420.jpg", 1, 0.5}, PixelCase{L"ycc420.jpg", 2, 1.0},
                    PixelCase{L"ycc420.jpg", 4, 1.0}, PixelCase{L"ycc420.jpg", 8, 1.0},
                    PixelCase{L"ycc444.jpg", 4, 1.0}, PixelCase{L"progressive.jpg", 2, 1.0},
                    PixelCase{L"gray.jpg", 1, 0.5}, PixelCase{L"gray.jpg", 8, 1.0},
                    PixelCase{L"rgb.jpg", 4, 1.0}));

// A copy of bytes with one change, written as a file of folder.
std::wstring WriteCopy(const TempFolder& folder, const wchar_t* name, std::vector<uint8_t> bytes)
{
    const std::wstring path = folder.File(name);
    WriteBytes(path, bytes.data(), bytes.size());
    return path;
}

// The offset of the first marker of kind in a JPEG's headers.
size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t kind)
{
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;
         at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]))
        if (jpeg[at + 1] == kind)
            return at;
    return 0;
}

// What the decoder refuses, each with its own HRESULT and never a bitmap.
TEST(DecodeScaledJpeg, RefusesWhatItCannotDecode)
{
    const std::vector<uint8_t> photo = ReadWholeFile(InputPath(L"ycc420.jpg"));
    ASSERT_GT(photo.size(), 100000u);
    const size_t frame = FindMarker(photo, 0xC0);
    ASSERT_GT(frame, 0u);
    TempFolder folder;
    std::vector<uint8_t> emptyFrame = photo;
    emptyFrame[frame + 5] = emptyFrame[frame + 6] = 0;  // a height of 0
    // A progressive file claiming 65,500 x 65,500: libjpeg would keep 17 GB of
    // coefficients, past the decode's memory limit, before reading any scan.
    std::vector<uint8_t> huge = ReadWholeFile(InputPath(L"progressive.jpg"));
    const size_t progressiveFrame = FindMarker(huge, 0xC2);
    ASSERT_GT(progressiveFrame, 0u);
    for (size_t side = 0; side < 4; side += 2) {
        huge[progressiveFrame + 5 + side] = 0xFF;
        huge[progressiveFrame + 6 + side] = 0xDC;
    }
    const HRESULT cut = HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    const struct {
        std::wstring path;
        HRESULT expected;
    } cases[] = {
        {InputPath(L"cmyk.jpg"), kJpegNeedsOtherDecoder},
        {InputPath(L"encoder_source.png"), WINCODEC_ERR_UNKNOWNIMAGEFORMAT},
        {WriteCopy(folder, L"text.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'}),
         WINCODEC_ERR_UNKNOWNIMAGEFORMAT},
        {WriteCopy(folder, L"empty.jpg", {}), cut},
        {WriteCopy(folder, L"header.jpg", {photo.begin(), photo.begin() + frame + 8}), cut},
        {WriteCopy(folder, L"half.jpg", {photo.begin(), photo.begin() + photo.size() / 2}), cut},
        // Every row is there; only the end marker is missing.
        {WriteCopy(folder, L"noend.jpg", {photo.begin(), photo.end() - 2}), cut},
        {WriteCopy(folder, L"noheight.jpg", emptyFrame), WINCODEC_ERR_BADIMAGE},
        {WriteCopy(folder, L"huge.jpg", huge), E_OUTOFMEMORY},
        {folder.File(L"missing.jpg"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.c_str());
        ScaledJpeg result;
        result.bitmap = reinterpret_cast<HBITMAP>(1);  // must come back cleared
        EXPECT_EQ(c.expected, DecodeScaledJpeg(c.path.c_str(), 200, 200, &result));
        EXPECT_EQ(nullptr, result.bitmap);
        EXPECT_EQ(0u, result.scaleDenominator);
        // The same bytes in memory end where the file does.
        if (c.expected == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
            continue;
        const std::vector<uint8_t> bytes = ReadWholeFile(c.path);
        result.bitmap = reinterpret_cast<HBITMAP>(1);
        EXPECT_EQ(c.expected, DecodeScaledJpegBytes(bytes.data(), bytes.size(), 200, 200, &result));
        EXPECT_EQ(nullptr, result.bitmap);
    }
}

// Damaged copies of a small JPEG, cut at many lengths or with bytes overwritten: each
// decode either succeeds with a whole picture or fails with nothing, and none crashes;
// the same bytes in memory decode or fail alike.
TEST(DecodeScaledJpeg, SurvivesDamagedFiles)
{
    const std::vector<uint8_t> small = ReadWholeFile(InputPath(L"small.jpg"));
    ASSERT_GT(small.size(), 1000u);
    TempFolder folder;
    std::mt19937 random(2024);
    int decoded = 0;
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = small;
        if (round < 100) {
            bytes.resize(size_t(round) * bytes.size() / 100);
        } else {
            const int changes = 1 + int(random() % 4);
            for (int change = 0; change < changes; ++change)
                bytes[random() % bytes.size()] = uint8_t(random());
        }
        const std::wstring path = WriteCopy(folder, L"damaged.jpg", bytes);
        ScaledJpeg result;
        const UINT box = 8 + UINT(random() % 100);
        ScaledJpeg inMemory;
        const HRESULT fromMemory =
            DecodeScaledJpegBytes(bytes.data(), bytes.size(), box, box, &inMemory);
        const OwnedBitmap ownedInMemory(inMemory.bitmap);
        if (SUCCEEDED(DecodeScaledJpeg(path.c_str(), box, box, &result))) {
            OwnedBitmap owned(result.bitmap);
            EXPECT_EQ(S_OK, fromMemory);
            EXPECT_EQ(PixelsOf(result.bitmap).width, PixelsOf(inMemory.bitmap).width);
            ++decoded;
            const Pixels pixels = PixelsOf(result.bitmap);
            EXPECT_GT(pixels.width, 0);
            EXPECT_EQ((result.fullWidth + result.scaleDenominator - 1) / result.scaleDenominator,
                      UINT(pixels.width));
        } else {
            ++refused;
            EXPECT_EQ(nullptr, result.bitmap);
            EXPECT_TRUE(FAILED(fromMemory));
        }
    }
    // Both outcomes occur, so the loop reached the decoder's paths of each.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

TEST(DecodeScaledJpeg, ReadsAPathOverTheClassicLimit)
{
    TempFolder base;
    LongFolder folder(base.path);
    const std::wstring path = folder.path + L"\\photo.jpg";
    ASSERT_GT(path.size(), 300u);
    ASSERT_TRUE(CopyFileW(InputPath(L"ycc420.jpg").c_str(), Extended(path).c_str(), FALSE));
    ScaledJpeg result;
    EXPECT_EQ(S_OK, DecodeScaledJpeg(path.c_str(), 300, 300, &result));
    OwnedBitmap owned(result.bitmap);
    EXPECT_EQ(2u, result.scaleDenominator);
}

}  // namespace
