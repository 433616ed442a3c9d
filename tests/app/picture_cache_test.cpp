// The preview's picture cache with real DIB sections: its bound in bytes, what it keeps
// when it must drop something, and which picture serves which box.
#include <gtest/gtest.h>

#include <string>

#include "app/preview/picture_cache.h"
#include "imaging/dib_section.h"

namespace {

HBITMAP Picture(int width, int height)
{
    void* pixels = nullptr;
    return CreateTopDownSection(UINT(width), UINT(height), &pixels);
}

SourceEntry Entry(int number, int turns = 0)
{
    return {L"C:\\photos\\" + std::to_wstring(number) + L".jpg", turns};
}

// 8 MB each: five fill the bound, the sixth makes room.
constexpr int kSide = 1448;

TEST(PictureCache, StaysWithinItsBoundDroppingTheLeastRecentlyUsed)
{
    PictureCache cache;
    for (int number = 0; number < 5; ++number)
        StorePicture(cache, Entry(number), Picture(kSide, kSide), false, Entry(number));
    ASSERT_EQ(5u, cache.pictures.size());
    for (int number = 5; number < 12; ++number) {
        TouchPicture(cache, Entry(0));   // shown again and again: never the oldest
        StorePicture(cache, Entry(number), Picture(kSide, kSide), false, Entry(number));
        EXPECT_LE(cache.bytes, kPictureCacheBytes) << number;
        EXPECT_EQ(5u, cache.pictures.size()) << number;
    }
    EXPECT_NE(nullptr, FindPicture(cache, Entry(0)));
    for (int gone = 1; gone < 8; ++gone)
        EXPECT_EQ(nullptr, FindPicture(cache, Entry(gone))) << gone;
    for (int kept = 8; kept < 12; ++kept)
        EXPECT_NE(nullptr, FindPicture(cache, Entry(kept))) << kept;
    EXPECT_EQ(uint64_t(kSide) * kSide * 4 * cache.pictures.size(), cache.bytes);
    ClearPictures(cache);
    EXPECT_EQ(0u, cache.bytes);
    EXPECT_TRUE(cache.pictures.empty());
}

// A picture larger than the whole bound stays while its entry is current, alone.
TEST(PictureCache, KeepsTheCurrentPictureWhateverItsSize)
{
    PictureCache cache;
    StorePicture(cache, Entry(1), Picture(200, 150), false, Entry(1));
    StorePicture(cache, Entry(2), Picture(4000, 3000), true, Entry(2));
    ASSERT_NE(nullptr, FindPicture(cache, Entry(2)));
    EXPECT_EQ(nullptr, FindPicture(cache, Entry(1)));
    EXPECT_EQ(4000ull * 3000 * 4, cache.bytes);
    // Once another entry is current, it goes to make room.
    StorePicture(cache, Entry(3), Picture(200, 150), false, Entry(3));
    EXPECT_EQ(nullptr, FindPicture(cache, Entry(2)));
    EXPECT_LE(cache.bytes, kPictureCacheBytes);
}

// The same file turned is another entry; a larger picture replaces a smaller one, a
// smaller one arriving late leaves the larger; every decode is counted.
TEST(PictureCache, KeepsTheLargestPictureOfEachEntryAndCountsItsDecodes)
{
    PictureCache cache;
    StorePicture(cache, Entry(1), Picture(100, 75), false, Entry(1));
    StorePicture(cache, Entry(1, 1), Picture(75, 100), false, Entry(1));
    StorePicture(cache, Entry(1), Picture(400, 300), false, Entry(1));
    StorePicture(cache, Entry(1), Picture(200, 150), false, Entry(1));
    const CachedPicture* picture = FindPicture(cache, Entry(1));
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(400, picture->width);
    EXPECT_EQ(300, picture->height);
    EXPECT_EQ(3u, picture->decodes);
    ASSERT_NE(nullptr, FindPicture(cache, Entry(1, 1)));
    EXPECT_EQ(75, FindPicture(cache, Entry(1, 1))->width);
    EXPECT_EQ(2u, cache.pictures.size());
    EXPECT_EQ((400ull * 300 + 75 * 100) * 4, cache.bytes);
}

// A file that does not decode is kept without a picture, covering every box, so it is
// not tried again; entries without pixels are bounded in number.
TEST(PictureCache, FailedDecodeCoversEveryBoxAndIsBoundedInNumber)
{
    PictureCache cache;
    for (size_t number = 0; number < kPictureCacheEntries + 10; ++number)
        StorePicture(cache, Entry(int(number)), nullptr, false, Entry(int(number)));
    EXPECT_EQ(kPictureCacheEntries, cache.pictures.size());
    const CachedPicture* failed = FindPicture(cache, Entry(int(kPictureCacheEntries + 9)));
    ASSERT_NE(nullptr, failed);
    EXPECT_EQ(nullptr, failed->bitmap.get());
    EXPECT_TRUE(PictureCovers(*failed, 2048, 2048));
    EXPECT_EQ(0u, cache.bytes);
}

struct CoverCase {
    int width, height;   // the picture
    bool fullSize;
    int boxWidth, boxHeight;
    bool covers;
};

const CoverCase coverCases[] = {
    {200, 150, false, 91, 109, true},
    {200, 150, false, 200, 400, true},    // the width meets the box
    {200, 150, false, 400, 150, true},    // the height does
    {200, 150, false, 201, 151, false},   // it would be enlarged
    {200, 150, false, 640, 480, false},
    {200, 150, true, 640, 480, true},     // nothing larger to decode
};

TEST(PictureCache, CoversABoxItFillsWithoutEnlarging)
{
    for (const CoverCase& row : coverCases) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " in "
                                        << row.boxWidth << "x" << row.boxHeight);
        CachedPicture picture;
        picture.width = row.width;
        picture.height = row.height;
        picture.fullSize = row.fullSize;
        EXPECT_EQ(row.covers, PictureCovers(picture, row.boxWidth, row.boxHeight));
    }
}

}  // namespace
