// Decodes for a box on the files turbo_inputs.sh makes (a 1001 x 667 photo in several
// codings) and a committed PNG: which decoder, which scale, and the turn.
#include <gtest/gtest.h>

#include <string>

#include "imaging/shown_picture.h"
#include "tests/imaging/turbo_test_files.h"

namespace {

struct ShownCase {
    const wchar_t* file;
    int orientation;
    UINT boxWidth, boxHeight;
    int width, height;   // of the picture, upright
    bool fullSize;
};

const ShownCase shownCases[] = {
    // libjpeg-turbo's sizes at 1/8, 1/4, 1/2: 126 x 84, 251 x 167, 501 x 334.
    {L"ycc420.jpg", 1, 91, 109, 126, 84, false},       // the thumbnail box: 1/8
    {L"ycc420.jpg", 1, 300, 300, 501, 334, false},     // 300 x 200 shown: 1/4 is short
    {L"ycc420.jpg", 1, 640, 480, 1001, 667, true},
    {L"ycc420.jpg", 1, 0, 0, 1001, 667, true},         // no box: the whole picture
    {L"progressive.jpg", 1, 251, 0, 251, 167, false},  // the width alone limits
    {L"gray.jpg", 1, 120, 120, 126, 84, false},
    // Turned a quarter, the box is taken in the file's own orientation: 200 x 400 shows
    // the upright 667 x 1001 picture at 267 x 400, which needs 1/2, not 1/4.
    {L"ycc420.jpg", 6, 200, 400, 334, 501, false},
    {L"ycc420.jpg", 8, 200, 400, 334, 501, false},
    {L"ycc420.jpg", 3, 200, 400, 251, 167, false},
    // CMYK is WIC's, scaled by its scaler to the fitted size itself.
    {L"cmyk.jpg", 1, 300, 300, 300, 199, false},
    {L"encoder_source.png", 1, 320, 320, 320, 213, false},
    {L"encoder_source.png", 6, 320, 320, 213, 320, false},
    {L"encoder_source.png", 1, 1000, 1000, 640, 427, true},
};

TEST(ShownPicture, DecodesAtTheSmallestSizeThatFillsTheBox)
{
    for (const ShownCase& row : shownCases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(row.file))
                                        << " orientation " << row.orientation << " in "
                                        << row.boxWidth << "x" << row.boxHeight);
        ShownPicture picture;
        ASSERT_EQ(S_OK, DecodeShownPicture(nullptr, InputPath(row.file).c_str(), row.orientation,
                                           row.boxWidth, row.boxHeight, &picture));
        const OwnedBitmap owned(picture.bitmap);
        const Pixels pixels = PixelsOf(picture.bitmap);
        EXPECT_EQ(row.width, pixels.width);
        EXPECT_EQ(row.height, pixels.height);
        EXPECT_EQ(row.fullSize, picture.fullSize);
    }
}

// The turned picture holds the same pixels as the plain one, moved: orientation 6 puts
// the stored bottom-left corner at the top left.
TEST(ShownPicture, TurnsThePictureAsTheOrientationAsks)
{
    ShownPicture plain;
    ShownPicture turned;
    ASSERT_EQ(S_OK, DecodeShownPicture(nullptr, InputPath(L"ycc444.jpg").c_str(), 1, 0, 0, &plain));
    ASSERT_EQ(S_OK, DecodeShownPicture(nullptr, InputPath(L"ycc444.jpg").c_str(), 6, 0, 0, &turned));
    const OwnedBitmap ownedPlain(plain.bitmap);
    const OwnedBitmap ownedTurned(turned.bitmap);
    const Pixels stored = PixelsOf(plain.bitmap);
    const Pixels upright = PixelsOf(turned.bitmap);
    ASSERT_EQ(stored.height, upright.width);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(stored.At(0, stored.height - 1)[channel], upright.At(0, 0)[channel]);
    EXPECT_EQ(255, upright.At(5, 5)[3]);
}

TEST(ShownPicture, FileThatDoesNotDecodeGivesNoPicture)
{
    ShownPicture picture;
    picture.bitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_TRUE(FAILED(DecodeShownPicture(nullptr, InputPath(L"djpeg_sizes.txt").c_str(), 1,
                                          100, 100, &picture)));
    EXPECT_EQ(nullptr, picture.bitmap);
    EXPECT_TRUE(FAILED(DecodeShownPicture(nullptr, InputPath(L"missing.jpg").c_str(), 1, 100,
                                          100, &picture)));
    EXPECT_EQ(nullptr, picture.bitmap);
}

}  // namespace
