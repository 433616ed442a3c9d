// The libjpeg-turbo JPEG encoder on real files: sizes and chroma sampling by quality,
// the pixels as WIC reads them back, long paths, and failures that leave no file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "imaging/jpeg_encoder.h"
#include "tests/imaging/test_images.h"
#include "tests/imaging/turbo_test_files.h"

namespace {

// The photo-like source picture, decoded once for every test.
const Pixels& Source()
{
    static OwnedBitmap bitmap(DecodeImageFile(InputPath(L"encoder_source.png").c_str()));
    static Pixels pixels = PixelsOf(bitmap.get());
    return pixels;
}

// Hands out the rows of a picture where they are, and notes each strip asked for.
struct RowsReader {
    RowsReader(const uint8_t* bits, size_t stride) : bits(bits), stride(stride) {}
    const uint8_t* bits;
    size_t stride;
    std::vector<UINT> tops;
    UINT largestStrip = 0;
    HRESULT operator()(UINT top, UINT rows, const BYTE*& pixels, size_t& rowStride)
    {
        tops.push_back(top);
        largestStrip = rows > largestStrip ? rows : largestStrip;
        pixels = bits + size_t(top) * stride;
        rowStride = stride;
        return S_OK;
    }
};

HRESULT Encode(const Pixels& picture, const std::wstring& path, int quality)
{
    RowsReader reader(picture.bits, picture.stride);
    return WriteJpegFromStrips(path.c_str(), UINT(picture.width), UINT(picture.height), quality,
                               reader);
}

// The start-of-frame's size and each component's sampling byte (horizontal factor in
// the high nibble, vertical in the low one); no components when there is no SOF.
struct FrameHeader {
    int width = 0, height = 0;
    std::vector<uint8_t> sampling;
};

FrameHeader ReadFrameHeader(const std::vector<uint8_t>& jpeg)
{
    FrameHeader header;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            const uint8_t* sof = jpeg.data() + at + 4;
            if (at + 4 + 6 > jpeg.size())
                break;
            header.height = sof[1] << 8 | sof[2];
            header.width = sof[3] << 8 | sof[4];
            for (int component = 0; component < sof[5] && at + 4 + 9 + 3 * component <= jpeg.size();
                 ++component)
                header.sampling.push_back(sof[6 + 3 * component + 1]);
            break;
        }
        at += 2 + length;
    }
    return header;
}

TEST(WriteJpegFromStrips, HigherQualityGivesLargerFiles)
{
    ASSERT_GT(Source().width, 0);
    TempFolder folder;
    size_t previous = 0;
    for (int quality : {50, 75, 95}) {
        SCOPED_TRACE(testing::Message() << "quality " << quality);
        const std::wstring path = folder.File(L"q.jpg");
        ASSERT_EQ(S_OK, Encode(Source(), path, quality));
        const size_t size = ReadWholeFile(path).size();
        EXPECT_GT(size, previous);
        previous = size;
    }
}

struct SamplingCase {
    int quality;
    uint8_t lumaSampling;  // chroma is always 1 x 1
};

class ChromaSampling : public testing::TestWithParam<SamplingCase> {};

TEST_P(ChromaSampling, FollowsTheQuality)
{
    ASSERT_GT(Source().width, 0);
    TempFolder folder;
    const std::wstring path = folder.File(L"sampled.jpg");
    ASSERT_EQ(S_OK, Encode(Source(), path, GetParam().quality));
    const FrameHeader header = ReadFrameHeader(ReadWholeFile(path));
    EXPECT_EQ(Source().width, header.width);
    EXPECT_EQ(Source().height, header.height);
    const std::vector<uint8_t> expected = {GetParam().lumaSampling, 0x11, 0x11};
    EXPECT_EQ(expected, header.sampling);
}

INSTANTIATE_TEST_SUITE_P(
    Qualities, ChromaSampling,
    testing::Values(SamplingCase{-20, 0x22},  // clamped to 0
                    SamplingCase{0, 0x22}, SamplingCase{50, 0x22}, SamplingCase{89, 0x22},
                    SamplingCase{90, 0x11}, SamplingCase{95, 0x11}, SamplingCase{100, 0x11},
                    SamplingCase{250, 0x11}));  // clamped to 100

// WIC, an independent decoder, reads the file back close to the source; the rows were
// asked for top to bottom in strips, never more than one strip at a time.
TEST(WriteJpegFromStrips, WicReadsBackTheSourceAtHighQuality)
{
    const Pixels& source = Source();
    ASSERT_GT(source.width, 0);
    TempFolder folder;
    const std::wstring path = folder.File(L"q95.jpg");
    RowsReader reader(source.bits, source.stride);
    ASSERT_EQ(S_OK, WriteJpegFromStrips(path.c_str(), UINT(source.width), UINT(source.height),
                                        95, reader));
    EXPECT_EQ(kJpegStripRows, reader.largestStrip);
    ASSERT_EQ((UINT(source.height) + kJpegStripRows - 1) / kJpegStripRows, reader.tops.size());
    for (size_t strip = 0; strip < reader.tops.size(); ++strip)
        EXPECT_EQ(strip * kJpegStripRows, reader.tops[strip]);

    OwnedBitmap decoded(DecodeImageFile(path.c_str()));
    const Pixels back = PixelsOf(decoded.get());
    ASSERT_EQ(source.width, back.width);
    ASSERT_EQ(source.height, back.height);
    // About 1.6 here; quality 90 gives about 2.9.
    EXPECT_LT(MeanDifference(source, back, 1), 2.0);
}

// The fourth byte of each pixel, and any padding past a row's pixels, never reach the
// file: the same colours give the same bytes.
TEST(WriteJpegFromStrips, IgnoresTheFourthByteAndRowPadding)
{
    const Pixels& source = Source();
    ASSERT_GT(source.width, 0);
    const size_t paddedStride = source.stride + 12;
    std::vector<uint8_t> padded(paddedStride * source.height, 0x5A);
    for (int y = 0; y < source.height; ++y) {
        memcpy(padded.data() + y * paddedStride, source.At(0, y), source.stride);
        for (int x = 0; x < source.width; ++x)
            padded[y * paddedStride + x * 4 + 3] = uint8_t(x * 7 + y);
    }
    Pixels altered = source;
    altered.bits = padded.data();
    altered.stride = paddedStride;
    TempFolder folder;
    ASSERT_EQ(S_OK, Encode(source, folder.File(L"plain.jpg"), 80));
    ASSERT_EQ(S_OK, Encode(altered, folder.File(L"altered.jpg"), 80));
    EXPECT_EQ(ReadWholeFile(folder.File(L"plain.jpg")), ReadWholeFile(folder.File(L"altered.jpg")));
}

TEST(WriteJpegFromStrips, WritesAtAPathOverTheClassicLimit)
{
    ASSERT_GT(Source().width, 0);
    TempFolder base;
    LongFolder folder(base.path);
    const std::wstring path = folder.path + L"\\photo.jpg";
    ASSERT_GT(path.size(), 300u);
    EXPECT_EQ(S_OK, Encode(Source(), path, 85));
    OwnedBitmap decoded(DecodeImageFile(path.c_str()));
    EXPECT_EQ(Source().width, PixelsOf(decoded.get()).width);
}

// Fails part-way on the strip that starts at failAt.
struct FailingReader {
    RowsReader rows;
    UINT failAt;
    HRESULT operator()(UINT top, UINT count, const BYTE*& pixels, size_t& stride)
    {
        if (top >= failAt)
            return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
        return rows(top, count, pixels, stride);
    }
};

// Every failure comes back as its HRESULT, and no file is left at the path, not even
// the one that was there before.
TEST(WriteJpegFromStrips, FailsWithAnHresultAndLeavesNoFile)
{
    const Pixels& source = Source();
    ASSERT_GT(source.width, 0);
    TempFolder folder;
    const std::wstring earlier = folder.File(L"earlier.jpg");
    ASSERT_TRUE(WriteBytes(earlier, "old", 3));
    FailingReader failing = {RowsReader(source.bits, source.stride), 2 * kJpegStripRows};
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_READ_FAULT),
              WriteJpegFromStrips(earlier.c_str(), UINT(source.width), UINT(source.height), 90,
                                  failing));
    EXPECT_FALSE(FileExists(earlier));

    const struct {
        std::wstring path;
        HRESULT expected;
    } unwritable[] = {
        {folder.File(L"missing\\photo.jpg"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {folder.path, E_ACCESSDENIED},  // a folder
    };
    for (const auto& c : unwritable) {
        SCOPED_TRACE(testing::Message() << c.path.c_str());
        EXPECT_EQ(c.expected, Encode(source, c.path, 90));
    }
    EXPECT_TRUE(FileExists(folder.path));

    // Sizes libjpeg cannot hold are refused before any file is made.
    const std::wstring path = folder.File(L"size.jpg");
    for (UINT width : {0u, 65501u}) {
        RowsReader reader(source.bits, source.stride);
        EXPECT_EQ(E_INVALIDARG, WriteJpegFromStrips(path.c_str(), width, 10, 90, reader));
        EXPECT_FALSE(FileExists(path));
    }
}

}  // namespace
