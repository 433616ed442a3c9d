// Decodes for a box on the files turbo_inputs.sh makes (a 1001 x 667 photo in several
// codings), a committed PNG and camera photos with an Exif thumbnail: which decoder,
// which scale, the turn, and when the thumbnail stands for the photo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/shown_picture.h"
#include "tests/imaging/test_images.h"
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

std::wstring CameraPhoto(const wchar_t* name)
{
    return std::wstring(QW_ORIENTATION_FIXTURES) + L"\\" + name;
}

struct CameraCase {
    const char* name;
    std::vector<uint8_t> bytes;   // camera_6.jpg tagged 6, or what is made of it
    UINT boxWidth, boxHeight;
    int width, height;            // of the picture, upright; 0 x 0: none decodes
    bool thumbnail;               // the thumbnail's negated colours are shown
};

std::vector<CameraCase> CameraCases()
{
    const std::vector<uint8_t> photo = ReadWholeFile(CameraPhoto(L"camera_6.jpg"));
    std::vector<uint8_t> cut(photo.begin(), photo.end() - 40);
    std::vector<uint8_t> trailed = photo;
    trailed.insert(trailed.end(), {'m', 'o', 't', 'i', 'o', 'n'});
    return {
        // 256 x 384 upright, fitted into 91 x 109 at 73 x 109: the 100 x 150 thumbnail
        // covers it.
        {"thumbnail_box", photo, 91, 109, 100, 150, true},
        {"box_the_thumbnail_just_covers", photo, 100, 150, 100, 150, true},
        {"larger_box", photo, 101, 152, 128, 192, false},
        {"no_box", photo, 0, 0, 256, 384, false},
        {"square_thumbnail", ReadWholeFile(CameraPhoto(L"camera_square_thumbnail.jpg")), 91, 109,
         128, 192, false},
        // Data after the end marker (a phone's video) leave the thumbnail unread; a file
        // cut short shows neither.
        {"data_after_the_end", trailed, 91, 109, 128, 192, false},
        {"cut", cut, 91, 109, 0, 0, false},
    };
}

TEST(ShownPicture, ExifThumbnailStandsForThePhotoInABoxItCovers)
{
    TempFolder folder;
    for (const CameraCase& row : CameraCases()) {
        SCOPED_TRACE(row.name);
        const std::wstring path = folder.File(L"photo.jpg");
        ASSERT_GT(row.bytes.size(), 1000u);
        ASSERT_TRUE(WriteBytes(path, row.bytes.data(), row.bytes.size()));
        ShownPicture picture;
        const HRESULT status =
            DecodeShownPicture(nullptr, path.c_str(), 6, row.boxWidth, row.boxHeight, &picture);
        const OwnedBitmap owned(picture.bitmap);
        if (row.width == 0) {
            EXPECT_TRUE(FAILED(status));
            EXPECT_EQ(nullptr, picture.bitmap);
            continue;
        }
        ASSERT_EQ(S_OK, status);
        const Pixels pixels = PixelsOf(picture.bitmap);
        EXPECT_EQ(row.width, pixels.width);
        EXPECT_EQ(row.height, pixels.height);
        EXPECT_FALSE(picture.fullSize && row.thumbnail);
        // Upright, the stored bottom-left block (#e0e020) is at the top left; the
        // thumbnail has it negated (#1f1fdf).
        const uint8_t* topLeft = pixels.At(20, 20);
        const uint8_t blue = topLeft[0];
        const uint8_t red = topLeft[2];
        EXPECT_EQ(row.thumbnail, blue > 0xB0 && red < 0x60) << int(red) << " " << int(blue);
        EXPECT_EQ(!row.thumbnail, red > 0xB0 && blue < 0x60) << int(red) << " " << int(blue);
    }
}

}  // namespace
