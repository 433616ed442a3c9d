// WebP files through libwebp, on the files webp_inputs.py makes with Debian's cwebp and
// img2webp from PNGs, which the platform's PNG decoder reads as the truth: whole
// decodes, scaled ones, the first frame of an animation, reads in rows, the preview's
// decode, refusals that name their reason, and the folder walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagelist/folder_walk.h"
#include "imaging/image_decode.h"
#include "imaging/image_frames.h"
#include "imaging/image_strips.h"
#include "imaging/image_transform.h"
#include "imaging/shown_picture.h"
#include "platform/handles.h"
#include "tests/imaging/test_images.h"
#include "tests/imaging/turbo_test_files.h"

namespace {

std::wstring WebpInput(const wchar_t* name)
{
    return std::wstring(QW_WEBP_INPUTS) + L"\\" + name;
}

OwnedBitmap Decode(const wchar_t* name)
{
    return OwnedBitmap(DecodeImageFile(WebpInput(name).c_str()));
}

// The largest difference of one channel (alpha among them) and the mean of blue, green
// and red between two pictures of one size.
struct Difference {
    int largest = 256;
    double mean = 1.0;
};

Difference Compare(const Pixels& a, const Pixels& b)
{
    Difference difference;
    if (a.width != b.width || a.height != b.height || !a.bits || !b.bits)
        return difference;
    difference.largest = 0;
    double total = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int channel = 0; channel < 4; ++channel) {
                const int delta = std::abs(int(a.At(x, y)[channel]) - int(b.At(x, y)[channel]));
                difference.largest = std::max(difference.largest, delta);
                if (channel < 3)
                    total += delta;
            }
    difference.mean = total / (double(a.width) * a.height * 3) / 255.0;
    return difference;
}

struct DecodeCase {
    const wchar_t* webp;
    const wchar_t* source;
    bool onWhite;        // compared composed on white: the lossy alpha's colour is free
                         // where nothing shows
    int largest;         // the largest difference of a channel allowed
    double mean;         // and the mean's, as a fraction of 255
};

class WebpDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(WebpDecode, GivesTheSourcesPixels)
{
    const DecodeCase& row = GetParam();
    OwnedBitmap webp = Decode(row.webp);
    OwnedBitmap source = Decode(row.source);
    ASSERT_TRUE(webp);
    ASSERT_TRUE(source);
    if (row.onWhite) {
        ASSERT_TRUE(ComposeOnWhite(webp.get()));
        ASSERT_TRUE(ComposeOnWhite(source.get()));
    }
    const Difference difference = Compare(PixelsOf(webp.get()), PixelsOf(source.get()));
    EXPECT_LE(difference.largest, row.largest);
    EXPECT_LE(difference.mean, row.mean);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WebpDecode,
    testing::Values(DecodeCase{L"lossless.webp", L"photo.png", false, 0, 0.0},
                    // Alpha not premultiplied, colours kept where it is 0 (cwebp -exact).
                    DecodeCase{L"alpha_lossless.webp", L"alpha.png", false, 0, 0.0},
                    DecodeCase{L"lossy.webp", L"photo.png", false, 255, 0.02},
                    DecodeCase{L"alpha_lossy.webp", L"alpha.png", true, 255, 0.02},
                    // The first frame of two.
                    DecodeCase{L"animated.webp", L"frame1.png", false, 0, 0.0},
                    DecodeCase{L"large.webp", L"large.png", false, 255, 0.02},
                    // libwebp's own samples: the picture Debian's dwebp decodes.
                    DecodeCase{L"sample_lossy.webp", L"sample_lossy.png", false, 0, 0.0},
                    DecodeCase{L"sample_lossless.webp", L"sample_lossless.png", false, 0, 0.0}));

TEST(WebpDecode, TheSecondFrameOfAnAnimationIsItsOwn)
{
    HBITMAP second = nullptr;
    FrameSize own = {};
    ASSERT_EQ(S_OK, DecodeImageFile(nullptr, WebpInput(L"animated.webp").c_str(), 1,
                                    kFullSizeDecode, &own, &second));
    const OwnedBitmap owned(second);
    OwnedBitmap source = Decode(L"frame2.png");
    EXPECT_EQ(0, Compare(PixelsOf(second), PixelsOf(source.get())).largest);
    EXPECT_EQ(96u, own.width);
    EXPECT_EQ(64u, own.height);
    HBITMAP third = nullptr;
    EXPECT_EQ(WINCODEC_ERR_FRAMEMISSING,
              DecodeImageFile(nullptr, WebpInput(L"animated.webp").c_str(), 2, kFullSizeDecode,
                              nullptr, &third));
    EXPECT_EQ(WINCODEC_ERR_FRAMEMISSING,
              DecodeImageFile(nullptr, WebpInput(L"lossy.webp").c_str(), 1, kFullSizeDecode,
                              nullptr, &third));
    EXPECT_EQ(nullptr, third);
}

TEST(WebpDecode, CountsAnAnimationsFramesAndGivesOnePage)
{
    EXPECT_EQ(2u, CountImageFrames(nullptr, WebpInput(L"animated.webp").c_str()));
    EXPECT_EQ(1u, CountImagePages(nullptr, WebpInput(L"animated.webp").c_str()));
    EXPECT_EQ(1u, CountImageFrames(nullptr, WebpInput(L"lossy.webp").c_str()));
    EXPECT_EQ(1u, CountImagePages(nullptr, WebpInput(L"alpha_lossless.webp").c_str()));
    EXPECT_EQ(0u, CountImagePages(nullptr, WebpInput(L"cut.webp").c_str()));
    EXPECT_EQ(0u, CountImagePages(nullptr, WebpInput(L"huge_canvas.webp").c_str()));
}

// Scaled within the decode by libwebp (an animation by WIC's scaler after it): the
// size the limits give, and the picture's mean colours over each block it stands for.
struct ScaledCase {
    const wchar_t* webp;
    const wchar_t* source;
    DecodeLimits limits;
    UINT width, height;
};

TEST(WebpDecode, ScalesToTheLimits)
{
    DecodeLimits box = kFullSizeDecode;
    box.fitWidth = 150;
    box.fitHeight = 150;
    DecodeLimits half = kFullSizeDecode;
    half.fitWidth = 48;
    const ScaledCase cases[] = {
        {L"large.webp", L"large.png", box, 150, 112},
        {L"lossless.webp", L"photo.png", {301ull * 203 / 4, 0}, 150, 101},
        {L"animated.webp", L"frame1.png", half, 48, 32},
    };
    for (const ScaledCase& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.webp)));
        HBITMAP scaled = nullptr;
        FrameSize own = {};
        ASSERT_EQ(S_OK, DecodeImageFile(nullptr, WebpInput(row.webp).c_str(), row.limits, &own,
                                        &scaled));
        const OwnedBitmap owned(scaled);
        const Pixels pixels = PixelsOf(scaled);
        EXPECT_EQ(row.width, UINT(pixels.width));
        EXPECT_EQ(row.height, UINT(pixels.height));
        OwnedBitmap source = Decode(row.source);
        const Pixels full = PixelsOf(source.get());
        EXPECT_EQ(UINT(full.width), own.width);
        EXPECT_LE(MeanDifference(full, pixels, full.width / pixels.width), 0.06 * 255);
    }
}

// A WebP read a strip at a time (as the page encoders read) gives the rows of the whole
// decode composed on white, and claims room for the picture libwebp decodes whole.
TEST(WebpDecode, StripsGiveTheWholeDecodesRowsOnWhite)
{
    struct Reservation {
        int calls = 0;
        uint64_t bytes = 0;
    } reservation;
    DecodeLimits limits = kFullSizeDecode;
    limits.reserve = [](void* context, uint64_t bytes) {
        auto& claim = *static_cast<Reservation*>(context);
        ++claim.calls;
        claim.bytes = bytes;
    };
    limits.reserveContext = &reservation;
    ImageStrips strips;
    ASSERT_EQ(S_OK, OpenImageStrips(nullptr, WebpInput(L"alpha_lossless.webp").c_str(), 0,
                                    limits, strips));
    EXPECT_EQ(1, reservation.calls);
    // The strip, the kept picture, libwebp's own ARGB picture and alpha plane.
    EXPECT_EQ(160u * 4 * kImageStripRows + 160u * 120 * 4 * 2 + 160u * 120, reservation.bytes);
    OwnedBitmap whole = Decode(L"alpha.png");
    ASSERT_TRUE(ComposeOnWhite(whole.get()));
    const Pixels expected = PixelsOf(whole.get());
    int differing = 0;
    for (UINT top = 0; top < strips.height; top += kImageStripRows) {
        const UINT rows = std::min(kImageStripRows, strips.height - top);
        const BYTE* pixels = nullptr;
        size_t stride = 0;
        ASSERT_EQ(S_OK, ReadImageStrip(strips, top, rows, pixels, stride));
        for (UINT y = 0; y < rows; ++y)
            differing += memcmp(pixels + y * stride, expected.At(0, int(top + y)), 160 * 4) != 0;
    }
    EXPECT_EQ(0, differing);
}

// The preview's decode: libwebp's scaling to the fitted size, composed on white.
TEST(WebpDecode, ThePreviewShowsItFittedOnWhite)
{
    ShownPicture picture;
    ASSERT_EQ(S_OK, DecodeShownPicture(nullptr, WebpInput(L"alpha_lossless.webp").c_str(), 1,
                                       80, 80, &picture));
    const OwnedBitmap shown(picture.bitmap);
    const Pixels pixels = PixelsOf(picture.bitmap);
    EXPECT_EQ(80, pixels.width);
    EXPECT_EQ(60, pixels.height);
    EXPECT_FALSE(picture.fullSize);
    // The top rows were all but transparent: white, opaque.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GE(pixels.At(40, 0)[channel], 250);
    EXPECT_EQ(255, pixels.At(40, 0)[3]);
    OwnedBitmap source = Decode(L"alpha.png");
    ASSERT_TRUE(ComposeOnWhite(source.get()));
    EXPECT_LE(MeanDifference(PixelsOf(source.get()), pixels, 2), 0.03 * 255);

    ASSERT_EQ(S_OK, DecodeShownPicture(nullptr, WebpInput(L"lossy.webp").c_str(), 1, 400, 400,
                                       &picture));
    const OwnedBitmap full(picture.bitmap);
    EXPECT_TRUE(picture.fullSize);
}

// The source behind a WebP answers CopyPixels as WIC's own sources do: a rect outside
// the picture and a buffer too small are refused, a part gives the whole read's rows,
// and rows a stride apart that libwebp cannot take (past an int) still land where the
// caller asked, never before the buffer.
TEST(WebpSource, CopiesWithinThePictureAndTheBufferOnly)
{
    DecodeLimits small = kFullSizeDecode;
    small.fitWidth = 3;
    small.fitHeight = 2;
    ImageSource image;
    ASSERT_EQ(S_OK, OpenImageSource(nullptr, WebpInput(L"lossy.webp").c_str(), small, image));
    UINT width = 0, height = 0;
    ASSERT_EQ(S_OK, image.source->GetSize(&width, &height));
    ASSERT_EQ(2u, width);
    ASSERT_EQ(2u, height);
    BYTE whole[16] = {};
    ASSERT_EQ(S_OK, image.source->CopyPixels(nullptr, 8, sizeof whole, whole));

    const WICRect outside[] = {{-1, 0, 1, 1}, {0, 0, 3, 1}, {1, 0, 2, 1}, {0, 2, 1, 1},
                               {0, 1, 1, 2}, {0, 0, -1, 1}, {INT_MAX, 0, 1, 1}};
    BYTE part[16] = {};
    for (const WICRect& rect : outside)
        EXPECT_EQ(E_INVALIDARG, image.source->CopyPixels(&rect, 8, sizeof part, part))
            << rect.X << "," << rect.Y << " " << rect.Width << "x" << rect.Height;
    EXPECT_EQ(WINCODEC_ERR_INSUFFICIENTBUFFER, image.source->CopyPixels(nullptr, 7, 16, part));
    EXPECT_EQ(WINCODEC_ERR_INSUFFICIENTBUFFER, image.source->CopyPixels(nullptr, 8, 15, part));
    const WICRect corner = {1, 1, 1, 1};
    ASSERT_EQ(S_OK, image.source->CopyPixels(&corner, 4, 4, part));
    EXPECT_EQ(0, memcmp(part, whole + 12, 4));

    // A stride of 2 GB and a little: only the pages that the two rows fall on are there.
    const UINT stride = 0x80000040u;
    const size_t span = (size_t(1) << 32) + 0x10000;
    auto* base = static_cast<BYTE*>(VirtualAlloc(nullptr, span, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(nullptr, base);
    BYTE* buffer = base + (size_t(1) << 31);
    ASSERT_NE(nullptr, VirtualAlloc(buffer, 8, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, VirtualAlloc(buffer + stride, 8, MEM_COMMIT, PAGE_READWRITE));
    // A source not read yet, whose whole read goes straight to libwebp.
    ImageSource fresh;
    ASSERT_EQ(S_OK, OpenImageSource(nullptr, WebpInput(L"lossy.webp").c_str(), small, fresh));
    const HRESULT copied = fresh.source->CopyPixels(nullptr, stride, stride + 8, buffer);
    EXPECT_EQ(S_OK, copied);
    if (SUCCEEDED(copied)) {
        EXPECT_EQ(0, memcmp(buffer, whole, 8));
        EXPECT_EQ(0, memcmp(buffer + stride, whole + 8, 8));
    }
    VirtualFree(base, 0, MEM_RELEASE);
}

// Broken files give no picture, with the reason the step that failed names.
struct RefusalCase {
    const wchar_t* webp;
    HRESULT reason;
};

class WebpRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(WebpRefusal, NamesItsReason)
{
    const RefusalCase& row = GetParam();
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(row.reason, DecodeImageFile(nullptr, WebpInput(row.webp).c_str(), kFullSizeDecode,
                                          nullptr, &bitmap));
    EXPECT_EQ(nullptr, bitmap);
    ShownPicture picture;
    EXPECT_EQ(row.reason, DecodeShownPicture(nullptr, WebpInput(row.webp).c_str(), 1, 100, 100,
                                             &picture));
    EXPECT_EQ(nullptr, picture.bitmap);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WebpRefusal,
    testing::Values(RefusalCase{L"cut.webp", HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)},
                    RefusalCase{L"cut_patched.webp", WINCODEC_ERR_BADIMAGE},
                    RefusalCase{L"lying_canvas.webp", WINCODEC_ERR_BADHEADER},
                    RefusalCase{L"huge_frame.webp", WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
                    RefusalCase{L"huge_canvas.webp", WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
                    RefusalCase{L"scrambled.webp", WINCODEC_ERR_BADIMAGE}));

// Under Wine the platform has no WebP decoder, and on Windows it may have none: the
// walk lists .webp files all the same, in any case of the extension.
TEST(WebpWalk, ListsWebpFiles)
{
    TempFolder folder;
    for (const wchar_t* name : {L"a.webp", L"b.WebP", L"c.txt", L"d.png"})
        ASSERT_TRUE(WriteBytes(folder.File(name), "x", 1));
    std::vector<std::wstring> paths;
    AppendImagesBelow(folder.path, paths);
    EXPECT_EQ(paths, (std::vector<std::wstring>{folder.File(L"a.webp"), folder.File(L"b.WebP"),
                                                folder.File(L"d.png")}));
}

}  // namespace
