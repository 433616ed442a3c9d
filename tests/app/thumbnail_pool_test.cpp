// The grid's thumbnail pool with real files and real worker threads: what it makes,
// what it leaves out when the wanted cells change, what it keeps, and a file changed
// on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/list/thumbnail_pool.h"
#include "tests/common/bmp_file.h"
#include "tests/common/file_tree.h"
#include "tests/common/test_windows.h"

namespace fs = std::filesystem;

namespace {

class ThumbnailPoolTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = (fs::temp_directory_path() /
                   (L"qw_thumbnail_pool_" + std::to_wstring(GetCurrentProcessId()))).wstring();
        RemoveTree(folder_);
        fs::create_directories(folder_);
        receiver_ = CreateHiddenOwner(L"QwThumbnailPoolReceiver");
    }
    void TearDown() override
    {
        StopThumbnailPool(pool_);
        DestroyWindow(receiver_);
        RemoveTree(folder_);
    }

    std::wstring Bmp(const std::wstring& name, int width, int height, COLORREF colour)
    {
        const std::wstring path = folder_ + L"\\" + name;
        EXPECT_TRUE(WriteSolidBmp(path, width, height, colour)) << name.c_str();
        return path;
    }

    void Start(size_t workers, size_t cacheBytes)
    {
        pool_ = StartThumbnailPool(receiver_, workers, cacheBytes);
        ASSERT_TRUE(pool_);
    }

    // Takes what the workers make until they are idle; the keys in the order taken.
    std::vector<ThumbnailKey> WaitForPictures()
    {
        std::vector<ThumbnailKey> taken;
        for (int wait = 0; wait < 2000; ++wait) {
            PumpMessages();
            for (ThumbnailKey& key : TakeDecodedThumbnails(*pool_))
                taken.push_back(std::move(key));
            if (!IsThumbnailPoolBusy(*pool_))
                break;
            Sleep(5);
        }
        return taken;
    }

    std::wstring folder_;
    HWND receiver_ = nullptr;
    std::unique_ptr<ThumbnailPool> pool_;
};

BITMAP ShapeOf(HBITMAP bitmap)
{
    BITMAP shape = {};
    GetObjectW(bitmap, sizeof shape, &shape);
    return shape;
}

COLORREF CentreColour(HBITMAP bitmap)
{
    const BITMAP shape = ShapeOf(bitmap);
    const auto* row = static_cast<const BYTE*>(shape.bmBits) +
                      size_t(shape.bmHeight / 2) * size_t(shape.bmWidthBytes);
    const BYTE* pixel = row + (shape.bmWidth / 2) * 4;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

TEST_F(ThumbnailPoolTest, MakesEachPictureOnceFittedIntoItsSquare)
{
    Start(4, 64 << 20);
    const std::wstring wide = Bmp(L"wide.bmp", 400, 200, RGB(200, 30, 30));
    const std::wstring tall = Bmp(L"tall.bmp", 100, 300, RGB(30, 30, 200));
    const std::wstring broken = folder_ + L"\\broken.png";
    ASSERT_TRUE(WriteBytes(broken, "\x89PNG\r\n\x1a\n cut", 13));
    const std::vector<ThumbnailKey> wanted = {{wide, 96}, {tall, 96}, {broken, 96}};
    WantThumbnails(*pool_, wanted);
    EXPECT_EQ(3u, WaitForPictures().size());

    const Thumbnail* picture = FindThumbnail(*pool_, {wide, 96});
    ASSERT_TRUE(picture && picture->bitmap);
    EXPECT_FALSE(picture->failed);
    EXPECT_EQ(96, ShapeOf(picture->bitmap).bmWidth);
    EXPECT_EQ(48, ShapeOf(picture->bitmap).bmHeight);
    EXPECT_EQ(RGB(200, 30, 30), CentreColour(picture->bitmap));
    picture = FindThumbnail(*pool_, {tall, 96});
    ASSERT_TRUE(picture && picture->bitmap);
    EXPECT_EQ(96, ShapeOf(picture->bitmap).bmHeight);
    EXPECT_EQ(32, ShapeOf(picture->bitmap).bmWidth);
    picture = FindThumbnail(*pool_, {broken, 96});
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->failed);
    EXPECT_EQ(nullptr, picture->bitmap);
    // Another size is another picture.
    EXPECT_EQ(nullptr, FindThumbnail(*pool_, {wide, 160}));

    // Wanted again while they are cached and their files unchanged: nothing is decoded.
    WantThumbnails(*pool_, wanted);
    EXPECT_TRUE(WaitForPictures().empty());
    EXPECT_EQ(3u, ThumbnailDecodeCount(*pool_));
}

// The same file listed twice shows in two cells: one picture is made for both.
TEST_F(ThumbnailPoolTest, MakesOnePictureForAFileWantedTwice)
{
    Start(1, 64 << 20);
    const ThumbnailKey twice{Bmp(L"twice.bmp", 320, 240, RGB(10, 20, 30)), 96};
    const ThumbnailKey other{Bmp(L"other.bmp", 320, 240, RGB(30, 20, 10)), 96};
    WantThumbnails(*pool_, {twice, other, twice});
    EXPECT_EQ(2u, WaitForPictures().size());
    EXPECT_EQ(2u, ThumbnailDecodeCount(*pool_));
    EXPECT_NE(nullptr, FindThumbnail(*pool_, twice));
}

// One worker, ten cells wanted, then the grid scrolls to one other: of the ten, only
// the one already under way is made.
TEST_F(ThumbnailPoolTest, DropsWhatIsNoLongerWanted)
{
    Start(1, 64 << 20);
    std::vector<ThumbnailKey> first;
    for (int number = 0; number < 10; ++number)
        first.push_back({Bmp(std::to_wstring(number) + L".bmp", 800, 600, RGB(0, 128, 0)), 160});
    const ThumbnailKey later{Bmp(L"later.bmp", 64, 64, RGB(0, 0, 255)), 160};
    WantThumbnails(*pool_, first);
    WantThumbnails(*pool_, {later});
    const std::vector<ThumbnailKey> taken = WaitForPictures();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(later, taken.back());
    EXPECT_LE(taken.size(), 2u);
    EXPECT_EQ(taken.size(), ThumbnailDecodeCount(*pool_));
}

TEST_F(ThumbnailPoolTest, KeepsTheMostRecentlyUsedWithinItsBound)
{
    // 64 x 64 x 4 bytes a picture: room for two.
    Start(2, 2 * 64 * 64 * 4);
    std::vector<ThumbnailKey> keys;
    for (int number = 0; number < 3; ++number)
        keys.push_back({Bmp(std::to_wstring(number) + L".bmp", 64, 64, RGB(9, 9, 9)), 64});
    WantThumbnails(*pool_, {keys[0], keys[1]});
    WaitForPictures();
    ASSERT_NE(nullptr, FindThumbnail(*pool_, keys[0]));   // now the most recently used
    WantThumbnails(*pool_, {keys[2]});
    WaitForPictures();
    EXPECT_NE(nullptr, FindThumbnail(*pool_, keys[2]));
    EXPECT_NE(nullptr, FindThumbnail(*pool_, keys[0]));
    EXPECT_EQ(nullptr, FindThumbnail(*pool_, keys[1]));
}

TEST_F(ThumbnailPoolTest, MakesAgainAPictureWhoseFileChanged)
{
    Start(2, 64 << 20);
    const std::wstring path = Bmp(L"changing.bmp", 80, 60, RGB(255, 0, 0));
    WantThumbnails(*pool_, {{path, 64}});
    WaitForPictures();
    ASSERT_NE(nullptr, FindThumbnail(*pool_, {path, 64}));
    EXPECT_EQ(RGB(255, 0, 0), CentreColour(FindThumbnail(*pool_, {path, 64})->bitmap));

    Bmp(L"changing.bmp", 60, 80, RGB(0, 255, 0));
    Sleep(1100);   // past the pool's check interval
    WantThumbnails(*pool_, {{path, 64}});
    const std::vector<ThumbnailKey> taken = WaitForPictures();
    ASSERT_EQ(1u, taken.size());
    const Thumbnail* picture = FindThumbnail(*pool_, {path, 64});
    ASSERT_TRUE(picture && picture->bitmap);
    EXPECT_EQ(RGB(0, 255, 0), CentreColour(picture->bitmap));
    EXPECT_EQ(64, ShapeOf(picture->bitmap).bmHeight);
    EXPECT_EQ(2u, ThumbnailDecodeCount(*pool_));
}

}  // namespace
