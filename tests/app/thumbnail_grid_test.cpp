// The grid of thumbnails: its geometry as tables (keys, drop gaps, sizes), and the real
// grid in the main dialog made from its template, with real files and the real pool:
// views switched with the state kept, keys through the program's loop, drops at a
// cell's halves, the menu's 表示, Ctrl with the wheel, a turn drawn with no new decode,
// the mark of a file that gives no page, undo bringing back what was in view, the INI.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/accelerators.h"
#include "app/list/grid_layout.h"
#include "app/list/list_history.h"
#include "app/list/thumbnail_grid.h"
#include "app/list/thumbnail_pool.h"
#include "resources/resource.h"
#include "settings/settings_file.h"
#include "tests/common/bmp_file.h"
#include "tests/common/context_menu.h"
#include "tests/common/drop_files.h"
#include "tests/common/file_tree.h"
#include "tests/common/list_box.h"
#include "tests/common/main_dialog_run.h"
#include "tests/common/test_state.h"
#include "tests/common/test_windows.h"

namespace {

// Ten cells in four columns, two rows wholly in view: rows 0..2, the last of two cells.
GridGeometry TenInFour(int topRow = 0)
{
    const int cell = 96 + 2 * kCellPadding;
    const int height = 96 + 2 * 10 + 3 * kCellPadding;
    return MeasureGrid(96, 10, {4 * cell + 5, 2 * height + 7}, 10, topRow);
}

struct KeyCase {
    const char* name;
    int caret;
    UINT key;
    int target;
};

const KeyCase keyCases[] = {
    {"RightAcrossTheRowEnd", 3, VK_RIGHT, 4},
    {"LeftAcrossTheRowStart", 4, VK_LEFT, 3},
    {"LeftAtTheFirstStays", 0, VK_LEFT, 0},
    {"RightAtTheLastStays", 9, VK_RIGHT, 9},
    {"DownOneRow", 1, VK_DOWN, 5},
    {"UpOneRow", 6, VK_UP, 2},
    {"UpInTheFirstRowStays", 2, VK_UP, 2},
    // The row below is shorter: Down goes to its last cell, as Explorer does.
    {"DownOntoAShorterRow", 7, VK_DOWN, 9},
    {"DownInTheLastRowStays", 8, VK_DOWN, 8},
    {"PageDownTwoRows", 1, VK_NEXT, 9},
    {"PageDownFromTheTopRow", 0, VK_NEXT, 8},
    {"PageDownInTheLastPageGoesToTheLastRow", 5, VK_NEXT, 9},
    {"PageDownInTheLastPageInItsColumn", 4, VK_NEXT, 8},
    {"PageDownInTheLastRowGoesToTheLast", 8, VK_NEXT, 9},
    {"PageUpTwoRows", 9, VK_PRIOR, 1},
    {"PageUpInTheFirstPageStaysInItsColumn", 6, VK_PRIOR, 2},
    {"HomeTheFirst", 7, VK_HOME, 0},
    {"EndTheLast", 2, VK_END, 9},
    {"AnotherKeyLeavesIt", 5, VK_TAB, 5},
};

class GridKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(GridKeyTest, MovesTheCurrentEntryAsExplorerDoes)
{
    const KeyCase& row = GetParam();
    EXPECT_EQ(GridKeyTarget(TenInFour(), row.caret, row.key), row.target);
}

INSTANTIATE_TEST_SUITE_P(Keys, GridKeyTest, testing::ValuesIn(keyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GridKeyTarget, NoCellsNoTarget)
{
    EXPECT_EQ(GridKeyTarget(MeasureGrid(96, 10, {500, 500}, 0, 0), 0, VK_RIGHT), -1);
}

struct GapCase {
    const char* name;
    int topRow;
    double column;   // in cells, from the left edge
    double row;      // in rows, from the top of the client area
    int gap;
};

const GapCase gapCases[] = {
    {"LeftHalfBeforeTheCell", 0, 1.2, 0.5, 1},
    {"RightHalfAfterTheCell", 0, 1.8, 0.5, 2},
    {"RightHalfOfARowsLastAfterIt", 0, 3.7, 0.5, 4},
    {"PastTheLastColumnAfterTheRow", 0, 4.02, 1.5, 8},
    {"SecondRowLeftHalf", 0, 0.1, 1.5, 4},
    {"UnderTheLastCellTheEnd", 0, 2.5, 2.5, 10},
    {"BelowEveryRowTheEnd", 0, 0.5, 3.5, 10},
    // Scrolled by a row, the first row shown is row 1.
    {"ScrolledRightHalf", 1, 0.9, 0.5, 5},
    {"ScrolledAboveTheFirstCellShown", 1, 0.5, -0.2, 4},
};

class GridGapTest : public testing::TestWithParam<GapCase> {};

TEST_P(GridGapTest, LandsByTheHalfOfTheCellUnderThePointer)
{
    const GapCase& row = GetParam();
    const GridGeometry grid = TenInFour(row.topRow);
    const POINT point = {LONG(row.column * grid.cellWidth), LONG(row.row * grid.cellHeight)};
    EXPECT_EQ(GridGapAt(grid, point), row.gap);
}

INSTANTIATE_TEST_SUITE_P(Gaps, GridGapTest, testing::ValuesIn(gapCases),
                         [](const testing::TestParamInfo<GapCase>& info) {
                             return std::string(info.param.name);
                         });

// The mark of a gap at a row's end stands at that row's last cell, not at the next row.
TEST(GapMarkRect, AtARowsEndStandsAfterItsLastCell)
{
    const GridGeometry grid = TenInFour();
    const RECT mark = GapMarkRect(grid, 4);
    EXPECT_EQ(mark.top, CellRect(grid, 3).top + kCellPadding / 2);
    EXPECT_LE(mark.left, CellRect(grid, 3).right);
    EXPECT_GE(mark.right, CellRect(grid, 3).right);
    const RECT end = GapMarkRect(grid, 10);
    EXPECT_EQ(end.top, CellRect(grid, 9).top + kCellPadding / 2);
    EXPECT_GE(end.right, CellRect(grid, 9).right);
}

TEST(SteppedThumbSize, StepsWithinTheSizes)
{
    EXPECT_EQ(SteppedThumbSize(160, 1), 192);
    EXPECT_EQ(SteppedThumbSize(160, -1), 128);
    EXPECT_EQ(SteppedThumbSize(256, 1), 256);
    EXPECT_EQ(SteppedThumbSize(64, -3), 64);
    EXPECT_EQ(SteppedThumbSize(100, 1), 128);   // between two steps: from the one below
    EXPECT_EQ(SteppedThumbSize(96, 20), 256);
}

// Ctrl and Shift held or not as the keyboard state the next key sees.
void SetModifiers(bool control, bool shift)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
}

// One key press for target through the program's message loop, accelerators first.
void FeedKey(HACCEL accelerators, HWND target, UINT key, bool control = false, bool shift = false)
{
    SetModifiers(control, shift);
    const LPARAM scan = LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    MSG down = {target, WM_KEYDOWN, key, 1 | scan, 0, {}};
    DispatchAppMessage(testState.dialog, accelerators, &down);
    MSG up = {target, WM_KEYUP, key, LPARAM(0xC0000001) | scan, 0, {}};
    DispatchAppMessage(testState.dialog, accelerators, &up);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchAppMessage(testState.dialog, accelerators, &message);
    SetModifiers(false, false);
}

// A 200 x 100 BMP, its left half red and its right half blue.
bool WriteHalvesBmp(const std::wstring& path)
{
    constexpr int width = 200, height = 100;
    constexpr uint32_t rowBytes = width * 3;
    std::vector<uint8_t> bytes = BmpHeader(width, height, rowBytes * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            bytes.push_back(left ? 0 : 255);   // blue
            bytes.push_back(0);                // green
            bytes.push_back(left ? 255 : 0);   // red
        }
    }
    return WriteBytes(path, bytes.data(), bytes.size());
}

class GridViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileW(SettingsFilePath().c_str());
        testState.history = ListHistory();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"qw_grid_" + std::to_wstring(GetCurrentProcessId());
        RemoveTree(folder);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        accelerators = CreateAppAccelerators();
    }

    void TearDown() override
    {
        CloseMainDialog(dialog);
        DestroyAcceleratorTable(accelerators);
        testState.history = ListHistory();
        RemoveTree(folder);
        DeleteFileW(SettingsFilePath().c_str());
    }

    void Open()
    {
        dialog = OpenMainDialog();
        ASSERT_NE(dialog, nullptr);
        SetWindowPos(dialog, HWND_TOP, 0, 0, 900, 700, SWP_SHOWWINDOW);
        SetForegroundWindow(dialog);
        listBox = testState.fileListBox;
        grid = GetDlgItem(dialog, IDC_THUMBNAIL_GRID);
        ASSERT_NE(grid, nullptr);
        PumpMessages();
    }

    std::wstring Path(const std::wstring& name) const { return folder + L"\\" + name; }

    // count files named n000.jpg and on that give no page (they are empty), dropped.
    void DropEmptyFiles(int count)
    {
        std::vector<std::wstring> paths;
        for (int index = 0; index < count; ++index) {
            wchar_t name[16] = {};
            swprintf_s(name, L"n%03d.jpg", index);
            paths.push_back(Path(name));
            ASSERT_TRUE(WriteBytes(paths.back(), "", 0));
        }
        SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
        PumpMessages();
    }

    void Command(UINT command)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        PumpMessages();
    }

    // Runs the loop until the pool has made every picture wanted and the grid painted.
    void WaitForThumbnails()
    {
        const DWORD start = GetTickCount();
        for (;;) {
            PumpMessages();
            ThumbnailPool* pool = GridThumbnailPool(grid);
            if (!pool || !IsThumbnailPoolBusy(*pool) || GetTickCount() - start > 20000)
                break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
        }
        UpdateWindow(grid);
    }

    int Caret() const { return int(SendMessageW(listBox, LB_GETCARETINDEX, 0, 0)); }
    int Top() const { return int(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0)); }

    // The grid's columns, found as Down from the first cell finds them.
    int Columns()
    {
        SendMessageW(listBox, LB_SETCARETINDEX, 0, FALSE);
        FeedKey(accelerators, grid, VK_DOWN);
        return Caret();
    }

    std::wstring folder;
    HACCEL accelerators = nullptr;
    HWND dialog = nullptr;
    HWND listBox = nullptr;
    HWND grid = nullptr;
};

// The list of names is the view without settings; the grid takes its place and gives it
// back with the entries, their order, the selection, the current entry and the first
// entry in view as they were, the keyboard going along.
TEST_F(GridViewTest, SwitchingViewsKeepsTheListAndWhatIsInView)
{
    Open();
    EXPECT_TRUE(IsWindowVisible(listBox));
    EXPECT_FALSE(IsWindowVisible(grid));
    DropEmptyFiles(200);
    SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    for (int index : {5, 7, 40})
        SendMessageW(listBox, LB_SETSEL, TRUE, index);
    SendMessageW(listBox, LB_SETCARETINDEX, 40, FALSE);
    SendMessageW(listBox, LB_SETTOPINDEX, 99, 0);
    const int listTop = Top();
    ASSERT_EQ(listTop, 99);
    const std::vector<std::wstring> texts = ListBoxItems(listBox);
    SetFocus(listBox);

    FeedKey(accelerators, listBox, '2', true, true);   // 大アイコン
    ASSERT_TRUE(IsWindowVisible(grid));
    EXPECT_FALSE(IsWindowVisible(listBox));
    EXPECT_EQ(GetFocus(), grid);
    EXPECT_EQ(GridThumbSize(grid), kLargeThumbs);
    EXPECT_EQ(ListBoxItems(listBox), texts);
    EXPECT_EQ(SelectedItems(listBox), (std::vector<int>{5, 7, 40}));
    EXPECT_EQ(Caret(), 40);
    RECT client = {};
    GetClientRect(grid, &client);
    const int columns = std::max(1, int(client.right) / (kLargeThumbs + 2 * kCellPadding));
    EXPECT_EQ(Top(), listTop / columns * columns) << "the list's top entry's row is the first in view";

    SendMessageW(grid, WM_VSCROLL, SB_LINEDOWN, 0);
    const int gridTop = Top();
    EXPECT_EQ(gridTop, (listTop / columns + 1) * columns);
    FeedKey(accelerators, grid, '5', true, true);   // 一覧
    EXPECT_TRUE(IsWindowVisible(listBox));
    EXPECT_FALSE(IsWindowVisible(grid));
    EXPECT_EQ(GetFocus(), listBox);
    EXPECT_EQ(Top(), gridTop);
    EXPECT_EQ(SelectedItems(listBox), (std::vector<int>{5, 7, 40}));
    EXPECT_EQ(Caret(), 40);
    EXPECT_EQ(ListBoxItems(listBox), texts);

    FeedKey(accelerators, listBox, '1', true, true);
    EXPECT_EQ(GridThumbSize(grid), kExtraLargeThumbs);
    FeedKey(accelerators, grid, '3', true, true);
    EXPECT_EQ(GridThumbSize(grid), kMediumThumbs);
}

// Keys through the program's loop on the grid: arrows in two dimensions, Shift extends
// from the anchor, Ctrl moves the current entry alone and Ctrl+Space adds it, End goes
// to the last; Home, Ctrl+A, Delete and Ctrl+Up stay the program's accelerators.
TEST_F(GridViewTest, KeysMoveAndExtendInTwoDimensions)
{
    Open();
    DropEmptyFiles(20);
    Command(CMD_VIEW_MEDIUM);
    SetFocus(grid);
    const int columns = Columns();
    ASSERT_GE(columns, 3) << "the window holds a few cells a row";
    EXPECT_EQ(SelectedItems(listBox), std::vector<int>{columns});
    FeedKey(accelerators, grid, VK_RIGHT);
    EXPECT_EQ(Caret(), columns + 1);
    FeedKey(accelerators, grid, VK_UP);
    EXPECT_EQ(Caret(), 1);
    EXPECT_EQ(SelectedItems(listBox), std::vector<int>{1});
    FeedKey(accelerators, grid, VK_DOWN, false, true);   // Shift: from 1 to the cell below
    EXPECT_EQ(SelectedItems(listBox).size(), size_t(columns + 1));
    EXPECT_EQ(SelectedItems(listBox).front(), 1);
    EXPECT_EQ(SelectedItems(listBox).back(), columns + 1);
    FeedKey(accelerators, grid, VK_RIGHT, true);   // Ctrl: the caret alone moves
    EXPECT_EQ(Caret(), columns + 2);
    EXPECT_EQ(SelectedItems(listBox).size(), size_t(columns + 1));
    FeedKey(accelerators, grid, VK_RIGHT, true);
    FeedKey(accelerators, grid, VK_SPACE, true);   // Ctrl+Space adds the current entry
    EXPECT_EQ(SelectedItems(listBox).back(), columns + 3);
    EXPECT_EQ(SelectedItems(listBox).size(), size_t(columns + 2));
    FeedKey(accelerators, grid, VK_END);
    EXPECT_EQ(Caret(), 19);
    EXPECT_EQ(SelectedItems(listBox), std::vector<int>{19});
    FeedKey(accelerators, grid, VK_HOME);   // the accelerator: every entry
    EXPECT_EQ(SelectedItems(listBox).size(), 20u);
    SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    SendMessageW(listBox, LB_SETSEL, TRUE, 4);
    SendMessageW(listBox, LB_SETCARETINDEX, 4, FALSE);
    FeedKey(accelerators, grid, VK_UP, true);   // Ctrl+Up: one place earlier
    EXPECT_EQ(ListBoxItems(listBox)[3], L"n004.jpg");
    FeedKey(accelerators, grid, VK_DELETE);
    EXPECT_EQ(testState.sourceList.size(), 19u);
    EXPECT_EQ(ListBoxItems(listBox)[3], L"n003.jpg");
    EXPECT_EQ(SelectedItems(listBox), std::vector<int>{3});
}

// Page Down shows the next rows and keeps the current entry in view; Ctrl+Z then brings
// back the list and the rows in view before the change it undoes.
TEST_F(GridViewTest, PageDownScrollsAndUndoBringsBackWhatWasInView)
{
    Open();
    DropEmptyFiles(60);
    Command(CMD_VIEW_EXTRA_LARGE);
    SetFocus(grid);
    const int columns = Columns();
    FeedKey(accelerators, grid, VK_NEXT);
    FeedKey(accelerators, grid, VK_NEXT);
    const int top = Top();
    EXPECT_GT(top, 0);
    EXPECT_EQ(top % columns, 0);
    const int caret = Caret();
    FeedKey(accelerators, grid, VK_DELETE);
    EXPECT_EQ(testState.sourceList.size(), 59u);
    SendMessageW(grid, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Top(), 0);
    FeedKey(accelerators, grid, 'Z', true);
    EXPECT_EQ(testState.sourceList.size(), 60u);
    EXPECT_EQ(Top(), top);
    EXPECT_EQ(Caret(), caret);
}

// A drop from outside lands by the half of the cell under it, as in the list.
TEST_F(GridViewTest, FilesDroppedOnACellLandByItsHalf)
{
    Open();
    DropEmptyFiles(6);
    Command(CMD_VIEW_MEDIUM);
    const int cell = kMediumThumbs + 2 * kCellPadding;
    POINT corner = {0, 0};
    MapWindowPoints(grid, dialog, &corner, 1);
    const struct {
        int x;
        int gap;
    } drops[] = {{cell + cell / 4, 1}, {2 * cell + 3 * cell / 4, 3}};
    for (const auto& drop : drops) {
        const std::wstring path = Path(L"dropped" + std::to_wstring(drop.gap) + L".jpg");
        ASSERT_TRUE(WriteBytes(path, "", 0));
        const POINT point = {corner.x + drop.x, corner.y + 20};
        SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({path}, point)), 0);
        PumpMessages();
        EXPECT_EQ(ListBoxItems(listBox)[size_t(drop.gap)],
                  L"dropped" + std::to_wstring(drop.gap) + L".jpg");
        EXPECT_EQ(SelectedItems(listBox), std::vector<int>{drop.gap});
    }
}

// The menu ends with a separator and 表示, the view that shows checked; a right click
// on a cell outside the selection selects it alone.
TEST_F(GridViewTest, TheMenusViewsHoldTheOneShownChecked)
{
    Open();
    DropEmptyFiles(6);
    const std::vector<std::wstring> views = {L"特大アイコン\tCtrl+Shift+1", L"大アイコン\tCtrl+Shift+2",
                                             L"中アイコン\tCtrl+Shift+3", L"一覧\tCtrl+Shift+5"};
    ShownMenu menu = OpenContextMenu(dialog, listBox, LPARAM(-1));
    ASSERT_GE(menu.texts.size(), 2u);
    EXPECT_EQ(menu.texts[menu.texts.size() - 2], L"");
    EXPECT_EQ(menu.texts.back(), L"表示");
    EXPECT_EQ(menu.views, views);
    EXPECT_EQ(menu.checked, (std::vector<bool>{false, false, false, true}));

    Command(CMD_VIEW_LARGE);
    SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    SendMessageW(listBox, LB_SETSEL, TRUE, 0);
    POINT inCell = {kLargeThumbs + 2 * kCellPadding + 30, 30};   // cell 1
    ClientToScreen(grid, &inCell);
    menu = OpenContextMenu(dialog, grid, MAKELPARAM(inCell.x, inCell.y));
    EXPECT_EQ(menu.checked, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(SelectedItems(listBox), std::vector<int>{1});
    EXPECT_EQ(Caret(), 1);

    // Ctrl with the wheel: one step up, 192 px, which the menu counts as 特大アイコン.
    POINT centre = {100, 100};
    ClientToScreen(grid, &centre);
    SendMessageW(grid, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA),
                 MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(GridThumbSize(grid), 192);
    menu = OpenContextMenu(dialog, grid, LPARAM(-1));
    EXPECT_EQ(menu.checked, (std::vector<bool>{false, true, false, false}));
    SendMessageW(grid, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 2 * WHEEL_DELTA),
                 MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(GridThumbSize(grid), 256);
    SendMessageW(grid, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-20 * WHEEL_DELTA)),
                 MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(GridThumbSize(grid), 64);
}

// The cell's picture, fitted on white: a turn is drawn at once from the picture at hand,
// with no new decode; a file that gives no page shows the red mark.
TEST_F(GridViewTest, ATurnIsDrawnAtOnceAndAFileWithoutAPageShowsTheMark)
{
    Open();
    ASSERT_TRUE(WriteHalvesBmp(Path(L"halves.bmp")));
    ASSERT_TRUE(WriteBytes(Path(L"broken.jpg"), "not a JPEG", 10));
    SendMessageW(dialog, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({Path(L"halves.bmp"), Path(L"broken.jpg")})), 0);
    Command(CMD_VIEW_MEDIUM);
    WaitForThumbnails();
    ThumbnailPool* pool = GridThumbnailPool(grid);
    ASSERT_NE(pool, nullptr);
    const size_t decodes = ThumbnailDecodeCount(*pool);
    EXPECT_EQ(decodes, 2u);
    // Cell 0's square: 96 px from (6, 6); the picture 96 x 48 in its middle.
    const int middle = kCellPadding + kMediumThumbs / 2;
    EXPECT_EQ(PixelOf(grid, kCellPadding + 10, middle), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(grid, kCellPadding + kMediumThumbs - 10, middle), RGB(0, 0, 255));
    EXPECT_NE(PixelOf(grid, middle, kCellPadding + 10), RGB(255, 0, 0));
    // Cell 1: the mark's pale red inside its frame.
    const int cell = kMediumThumbs + 2 * kCellPadding;
    EXPECT_EQ(PixelOf(grid, cell + kCellPadding + 10, kCellPadding + 10), RGB(255, 235, 235));

    SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    SendMessageW(listBox, LB_SETSEL, TRUE, 0);
    FeedKey(accelerators, grid, 'R', true);
    UpdateWindow(grid);
    EXPECT_EQ(PixelOf(grid, middle, kCellPadding + 10), RGB(255, 0, 0)) << "the left is on top";
    EXPECT_EQ(PixelOf(grid, middle, kCellPadding + kMediumThumbs - 10), RGB(0, 0, 255));
    WaitForThumbnails();
    EXPECT_EQ(ThumbnailDecodeCount(*pool), decodes);
}

// The view and the size come from the INI at start and go back to it at the close.
TEST_F(GridViewTest, TheViewAndSizeAreKeptInTheSettings)
{
    SaveViewSettings(SettingsFilePath(), {EntryView::Grid, 128});
    Open();
    EXPECT_TRUE(IsWindowVisible(grid));
    EXPECT_FALSE(IsWindowVisible(listBox));
    EXPECT_EQ(GridThumbSize(grid), 128);
    Command(CMD_VIEW_EXTRA_LARGE);
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    const ViewSettings saved = LoadViewSettings(SettingsFilePath());
    EXPECT_EQ(saved.view, EntryView::Grid);
    EXPECT_EQ(saved.thumbSize, 256);
}

}  // namespace
