// Pictures written smaller than they are stored: every kind of JPEG libjpeg-turbo
// decodes, as a JPEG and as exact data, against WIC's full decode averaged down; a
// bitmap and a WIC frame through the same average; damaged JPEGs; and the sizes refused.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "imaging/image_strips.h"
#include "imaging/jpeg_scaled_decoder.h"
#include "imaging/scaled_encode.h"
#include "tests/imaging/test_images.h"
#include "tests/imaging/turbo_test_files.h"

namespace {

// 1001 x 667 files reduced by about 4 each way: libjpeg-turbo decodes them at 1/2 and
// the average takes them the rest of the way.
constexpr FrameSize kQuarter = {250, 166};

PictureFile JpegFile(const std::wstring& path)
{
    return {path.c_str(), false, 100, nullptr};
}

void CountReserved(void* context, uint64_t bytes)
{
    *static_cast<uint64_t*>(context) += bytes;
}

struct JpegCase {
    const wchar_t* file;
    bool grey;
    bool progressive;
};

const JpegCase jpegCases[] = {
    {L"ycc420.jpg", false, false}, {L"ycc444.jpg", false, false},
    {L"progressive.jpg", false, true}, {L"gray.jpg", true, false}, {L"rgb.jpg", false, false},
};

TEST(WriteJpegFileScaled, GivesTheTargetOfEveryKindOfJpeg)
{
    TempFolder folder;
    for (const JpegCase& c : jpegCases) {
        SCOPED_TRACE(testing::Message() << c.file);
        const std::wstring source = InputPath(c.file);
        OwnedBitmap full(DecodeImageFile(source.c_str()));
        ASSERT_TRUE(full);

        uint64_t reserved = 0;
        DecodeLimits limits = kFullSizeDecode;
        limits.reserve = CountReserved;
        limits.reserveContext = &reserved;
        const std::wstring jpeg = folder.File(L"scaled.jpg");
        ASSERT_EQ(S_OK, WriteJpegFileScaled(source.c_str(), kQuarter, limits, JpegFile(jpeg)));
        // Only a progressive file keeps its coefficients, and asks room for them first.
        EXPECT_EQ(c.progressive, reserved > 0);
        OwnedBitmap scaled(DecodeImageFile(jpeg.c_str()));
        const Pixels pixels = PixelsOf(scaled.get());
        EXPECT_EQ(int(kQuarter.width), pixels.width);
        EXPECT_EQ(int(kQuarter.height), pixels.height);
        EXPECT_LT(MeanDifference(PixelsOf(full.get()), pixels, 4), 2.0);

        // Exact data read the picture twice, the decoder opened anew for the second time.
        FPDF_FLATEFORM form = {};
        const std::wstring exact = folder.File(L"scaled.qwl");
        ASSERT_EQ(S_OK, WriteJpegFileScaled(source.c_str(), kQuarter, kFullSizeDecode,
                                            {exact.c_str(), true, 0, &form}));
        EXPECT_EQ(kQuarter.width, form.width);
        EXPECT_EQ(kQuarter.height, form.height);
        EXPECT_EQ(c.grey ? FPDF_FLATE_GRAY : FPDF_FLATE_RGB, form.colorSpace);
    }
}

// A CMYK JPEG is left to WIC, and nothing is written.
TEST(WriteJpegFileScaled, LeavesACmykJpegToWic)
{
    TempFolder folder;
    const std::wstring output = folder.File(L"scaled.jpg");
    EXPECT_EQ(kJpegNeedsOtherDecoder, WriteJpegFileScaled(InputPath(L"cmyk.jpg").c_str(), kQuarter,
                                                          kFullSizeDecode, JpegFile(output)));
    EXPECT_FALSE(FileExists(output));
}

// Damaged copies of a small JPEG, cut at every length or with bytes overwritten: a cut
// one always fails, wherever the cut; another either gives a picture of the target's size
// or fails; none crashes, as a JPEG or as exact data.
TEST(WriteJpegFileScaled, SurvivesDamagedFiles)
{
    const std::vector<uint8_t> small = ReadWholeFile(InputPath(L"small.jpg"));
    ASSERT_GT(small.size(), 1000u);
    TempFolder folder;
    const std::wstring damaged = folder.File(L"damaged.jpg");
    const std::wstring output = folder.File(L"out.jpg");
    std::mt19937 random(26);
    int written = 0;
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = small;
        const bool cut = round < 100;
        if (cut) {
            bytes.resize(size_t(round) * bytes.size() / 100);
        } else {
            for (int change = 0, changes = 1 + int(random() % 4); change < changes; ++change)
                bytes[random() % bytes.size()] = uint8_t(random());
        }
        ASSERT_TRUE(WriteBytes(damaged, bytes.data(), bytes.size()));
        FPDF_FLATEFORM form = {};
        const PictureFile file = round % 2 ? JpegFile(output)
                                           : PictureFile{output.c_str(), true, 0, &form};
        const HRESULT status = WriteJpegFileScaled(damaged.c_str(), {30, 20}, kFullSizeDecode, file);
        if (cut) {
            EXPECT_TRUE(FAILED(status)) << "cut to " << bytes.size();
        }
        if (FAILED(status)) {
            ++refused;
            continue;
        }
        ++written;
        if (round % 2) {
            OwnedBitmap picture(DecodeImageFile(output.c_str()));
            EXPECT_EQ(30, PixelsOf(picture.get()).width);
        } else {
            EXPECT_EQ(30u, form.width);
        }
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 100);
}

// A bitmap of four blocks of 3 x 2 pixels, each a colour 40 lighter and 40 darker by
// turns, to a pixel a block: each block's colour, the mean (a nearest pixel would be 40
// off), within what a JPEG at quality 100 keeps.
TEST(WriteSectionScaled, AveragesABitmapDown)
{
    const COLORREF blocks[4] = {RGB(200, 60, 60), RGB(60, 200, 60), RGB(60, 60, 200), RGB(200, 200, 60)};
    void* bits = nullptr;
    OwnedBitmap image(CreateTopDownSection(6, 4, &bits));
    ASSERT_TRUE(image);
    uint8_t* pixels = static_cast<uint8_t*>(bits);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const COLORREF colour = blocks[(y / 2) * 2 + x / 3];
            const int turn = (x + y) % 2 ? 40 : -40;
            uint8_t* pixel = pixels + (size_t(y) * 6 + x) * 4;
            pixel[0] = uint8_t(GetBValue(colour) + turn);
            pixel[1] = uint8_t(GetGValue(colour) + turn);
            pixel[2] = uint8_t(GetRValue(colour) + turn);
            pixel[3] = 255;
        }
    TempFolder folder;
    const std::wstring output = folder.File(L"half.jpg");
    ASSERT_EQ(S_OK, WriteSectionScaled(image.get(), {2, 2}, JpegFile(output)));
    OwnedBitmap half(DecodeImageFile(output.c_str()));
    const Pixels got = PixelsOf(half.get());
    ASSERT_EQ(2, got.width);
    ASSERT_EQ(2, got.height);
    for (int index = 0; index < 4; ++index) {
        const uint8_t* pixel = got.At(index % 2, index / 2);
        EXPECT_NEAR(pixel[2], GetRValue(blocks[index]), 3) << index;
        EXPECT_NEAR(pixel[1], GetGValue(blocks[index]), 3) << index;
        EXPECT_NEAR(pixel[0], GetBValue(blocks[index]), 3) << index;
    }

    // Its own size, or more, writes the bitmap as it is: the bytes of the plain encode.
    const std::wstring plain = folder.File(L"plain.jpg");
    ASSERT_EQ(S_OK, EncodeJpegFile(image.get(), plain.c_str(), 100));
    for (const FrameSize own : {FrameSize{6, 4}, FrameSize{60, 40}}) {
        ASSERT_EQ(S_OK, WriteSectionScaled(image.get(), own, JpegFile(output)));
        EXPECT_EQ(ReadWholeFile(plain), ReadWholeFile(output));
    }
    EXPECT_EQ(E_INVALIDARG, WriteSectionScaled(image.get(), {0, 2}, JpegFile(output)));
    EXPECT_EQ(E_INVALIDARG, WriteSectionScaled(nullptr, {2, 2}, JpegFile(output)));
}

// A frame that WIC reads a strip at a time, halved through the same average.
TEST(WriteStripsScaled, AveragesAWicFrameDown)
{
    const std::wstring source = InputPath(L"encoder_source.png");
    OwnedBitmap full(DecodeImageFile(source.c_str()));
    ImageStrips strips;
    ASSERT_EQ(S_OK, OpenImageStrips(nullptr, source.c_str(), 0, kFullSizeDecode, strips));
    ASSERT_EQ(640u, strips.width);
    TempFolder folder;
    const std::wstring output = folder.File(L"half.jpg");
    ASSERT_EQ(S_OK, WriteStripsScaled(strips, {320, 213}, JpegFile(output)));
    OwnedBitmap half(DecodeImageFile(output.c_str()));
    const Pixels pixels = PixelsOf(half.get());
    EXPECT_EQ(320, pixels.width);
    EXPECT_EQ(213, pixels.height);
    EXPECT_LT(MeanDifference(PixelsOf(full.get()), pixels, 2), 1.5);
}

}  // namespace
