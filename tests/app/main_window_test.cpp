// The main window made from its template with the real procedure: its sizing and the
// placement kept in the settings file, drops landing at the point they are made, the
// status line after each change to the list, Ctrl+Home and Ctrl+End's moves, the
// paths of the command line, and the walks that run on workers.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/list/drop_walks.h"
#include "app/main_dialog.h"
#include "app/list/status_line.h"
#include "imagelist/folder_walk.h"
#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "platform/handles.h"
#include "resources/resource.h"
#include "tests/common/bmp_file.h"
#include "tests/common/chain_files.h"
#include "tests/common/drop_files.h"
#include "tests/common/list_box.h"
#include "tests/common/main_dialog_run.h"
#include "tests/common/page_flags.h"
#include "tests/common/test_state.h"
#include "tests/common/test_windows.h"

namespace fs = std::filesystem;

namespace {

// A file of size bytes: the status line measures a JPEG file by its size alone.
void MakeFileOfSize(const fs::path& path, size_t size)
{
    const std::vector<char> bytes(size, 'x');
    ASSERT_TRUE(WriteBytes(path.wstring(), bytes.data(), bytes.size())) << path;
}

// A real JPEG of width x height pixels of noise, which no encoder makes much smaller:
// the file's bytes stay above any guess for a smaller copy of it.
void MakeNoiseJpeg(const fs::path& path, UINT width, UINT height)
{
    void* bits = nullptr;
    const OwnedBitmap image(CreateTopDownSection(width, height, &bits));
    ASSERT_TRUE(image);
    uint32_t noise = 26;
    BYTE* pixels = static_cast<BYTE*>(bits);
    for (size_t index = 0; index < size_t(width) * height * 4; ++index) {
        noise = noise * 1664525u + 1013904223u;
        pixels[index] = BYTE(noise >> 24);
    }
    ASSERT_EQ(EncodeJpegFile(image.get(), path.wstring().c_str(), 95), S_OK);
}

RECT ClientRectOf(HWND control)
{
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE SizeOf(const RECT& rect)
{
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The pixels of control's client area, as the screen shows them, that are darker than
// its background: the text it has drawn.
int DarkPixels(HWND control)
{
    RECT client = {};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    int dark = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            dark += GetRValue(GetPixel(dc, x, y)) < 100;
    ReleaseDC(control, dc);
    return dark;
}

std::wstring StatusLineText(HWND dialog)
{
    wchar_t text[128] = {};
    GetWindowTextW(GetDlgItem(dialog, IDC_STATUS_LINE), text, 128);
    return text;
}

// Pumps until condition holds or seconds pass; whether it held.
template <typename Condition>
bool PumpUntil(Condition condition, double seconds = 5)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > DWORD(seconds * 1000))
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpMessages();
    }
    return true;
}

RECT PrimaryWorkArea()
{
    MONITORINFO primary = {};
    primary.cbSize = sizeof primary;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
    return primary.rcWork;
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileW(SettingsFilePath().c_str());
        testState.sourceList.clear();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        sources = fs::path(temp) / ("qw_main_window_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(sources);
        fs::create_directories(sources);
    }

    void TearDown() override
    {
        CloseMainDialog(dialog);
        dialog = nullptr;
        fs::remove_all(sources);
        DeleteFileW(SettingsFilePath().c_str());
    }

    void Open()
    {
        dialog = OpenMainDialog();
        ASSERT_NE(dialog, nullptr);
        PumpMessages();
    }

    void Close()
    {
        CloseMainDialog(dialog);
        dialog = nullptr;
    }

    HWND Control(int id) const { return GetDlgItem(dialog, id); }
    HWND List() const { return testState.fileListBox; }

    // Files named as given, empty, in the sources folder; their paths.
    std::vector<std::wstring> MakeFiles(const std::vector<std::wstring>& names)
    {
        std::vector<std::wstring> paths;
        for (const std::wstring& name : names) {
            MakeFileOfSize(sources / name, 1);
            paths.push_back((sources / name).wstring());
        }
        return paths;
    }

    // A drop of paths at point, in the dialog's client coordinates, as the shell posts it.
    void DropAt(const std::vector<std::wstring>& paths, POINT point)
    {
        SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths, point)), 0);
    }

    // A point over entry index of the list, at fraction of its height from the top, in
    // the dialog's client coordinates.
    POINT OverEntry(int index, double fraction) const
    {
        RECT item = {};
        SendMessageW(List(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
        POINT point = {(item.left + item.right) / 2,
                       item.top + LONG(fraction * (item.bottom - item.top))};
        MapWindowPoints(List(), dialog, &point, 1);
        return point;
    }

    HWND dialog = nullptr;
    fs::path sources;
};

// ---- Sizing ----

enum class Sizing { grow, maximise, shrinkBelowTemplate };

struct SizingCase {
    const char* name;
    Sizing sizing;
    int wider;    // for grow, in pixels
    int taller;
};

const SizingCase sizingCases[] = {
    {"Grow", Sizing::grow, 240, 180},
    {"GrowWiderOnly", Sizing::grow, 300, 0},
    {"Maximise", Sizing::maximise, 0, 0},
    // The template's size is the least: nothing moves.
    {"ShrinkBelowTemplate", Sizing::shrinkBelowTemplate, 0, 0},
};

void PrintTo(const SizingCase& row, std::ostream* out)
{
    *out << row.name;
}

class SizingTest : public MainWindowTest, public testing::WithParamInterface<SizingCase> {};

// The list takes every pixel the client area gains; the thumbnail box and the buttons
// keep their size and their offsets from the list's top right corner; the status line
// stays under the list, as wide as it.
TEST_P(SizingTest, ListTakesTheRoomAndTheButtonsKeepTheirPlace)
{
    const SizingCase& row = GetParam();
    Open();
    // A red picture in the thumbnail box and a count in the status line, to see them drawn.
    // A name of its own: the preview keeps the last picture's path past a main dialog.
    const fs::path red = sources / (std::string("red_") + row.name + ".bmp");
    ASSERT_TRUE(WriteSolidBmp(red.wstring(), 40, 30, RGB(255, 0, 0)));
    DropAt({red.wstring()}, {1, 1});
    const int fixedIds[] = {IDC_THUMBNAIL, IDC_UP, IDC_DOWN, IDC_DELETE, IDC_CREATE, IDC_SETTINGS};
    std::map<int, RECT> before;
    for (int id : fixedIds)
        before[id] = ClientRectOf(Control(id));
    const RECT listBefore = ClientRectOf(List());
    const RECT statusBefore = ClientRectOf(Control(IDC_STATUS_LINE));
    RECT windowBefore = {}, clientBefore = {};
    GetWindowRect(dialog, &windowBefore);
    GetClientRect(dialog, &clientBefore);

    switch (row.sizing) {
    case Sizing::grow:
        SetWindowPos(dialog, nullptr, 0, 0, SizeOf(windowBefore).cx + row.wider,
                     SizeOf(windowBefore).cy + row.taller, SWP_NOMOVE | SWP_NOZORDER);
        break;
    case Sizing::maximise:
        ShowWindow(dialog, SW_MAXIMIZE);
        // The window manager answers through the display server.
        ASSERT_TRUE(PumpUntil([&] {
            RECT client = {};
            GetClientRect(dialog, &client);
            return IsZoomed(dialog) && client.right > clientBefore.right + 100;
        }));
        break;
    case Sizing::shrinkBelowTemplate:
        SetWindowPos(dialog, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
        break;
    }
    PumpUntil([] { return false; }, 0.3);

    RECT client = {};
    GetClientRect(dialog, &client);
    const int grownX = client.right - clientBefore.right;
    const int grownY = client.bottom - clientBefore.bottom;
    SCOPED_TRACE(testing::Message() << "grown by " << grownX << " x " << grownY);
    if (row.sizing == Sizing::grow) {
        EXPECT_EQ(grownX, row.wider);
        EXPECT_EQ(grownY, row.taller);
    } else if (row.sizing == Sizing::shrinkBelowTemplate) {
        RECT window = {};
        GetWindowRect(dialog, &window);
        EXPECT_EQ(SizeOf(window).cx, SizeOf(windowBefore).cx);
        EXPECT_EQ(SizeOf(window).cy, SizeOf(windowBefore).cy);
    }

    const RECT list = ClientRectOf(List());
    EXPECT_EQ(list.left, listBefore.left);
    EXPECT_EQ(list.top, listBefore.top);
    EXPECT_EQ(SizeOf(list).cx, SizeOf(listBefore).cx + grownX);
    EXPECT_EQ(SizeOf(list).cy, SizeOf(listBefore).cy + grownY);
    for (int id : fixedIds) {
        SCOPED_TRACE(testing::Message() << "control " << id);
        const RECT rect = ClientRectOf(Control(id));
        EXPECT_EQ(SizeOf(rect).cx, SizeOf(before[id]).cx);
        EXPECT_EQ(SizeOf(rect).cy, SizeOf(before[id]).cy);
        EXPECT_EQ(rect.left - list.right, before[id].left - listBefore.right);
        EXPECT_EQ(rect.top, before[id].top);
    }
    // Drawn where they are now, not only placed there.
    UpdateWindow(dialog);
    PumpMessages();
    EXPECT_EQ(CentreOf(Control(IDC_THUMBNAIL)), RGB(255, 0, 0));
    EXPECT_GT(DarkPixels(Control(IDC_STATUS_LINE)), 10);
    EXPECT_GT(DarkPixels(Control(IDC_SETTINGS)), 10);
    const RECT status = ClientRectOf(Control(IDC_STATUS_LINE));
    EXPECT_EQ(status.left, list.left);
    EXPECT_EQ(status.right, list.right);
    EXPECT_EQ(status.top - list.bottom, statusBefore.top - listBefore.bottom);
    EXPECT_EQ(SizeOf(status).cy, SizeOf(statusBefore).cy);

    // Back to the normal size, everything is where the template put it.
    if (row.sizing == Sizing::maximise) {
        ShowWindow(dialog, SW_RESTORE);
        ASSERT_TRUE(PumpUntil([&] { return !IsZoomed(dialog); }));
        PumpUntil([] { return false; }, 0.3);
        const RECT listAfter = ClientRectOf(List());
        const RECT settingsAfter = ClientRectOf(Control(IDC_SETTINGS));
        EXPECT_TRUE(EqualRect(&listBefore, &listAfter));
        EXPECT_TRUE(EqualRect(&before[IDC_SETTINGS], &settingsAfter));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizingTest, testing::ValuesIn(sizingCases),
                         [](const testing::TestParamInfo<SizingCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Placement ----

struct PlacementCase {
    const char* name;
    bool stored;              // the file holds the four keys
    int x, y, width, height;  // as stored
    bool keptAsStored;
    bool templateSize;        // the window has the template's size whatever is stored
};

const PlacementCase placementCases[] = {
    // A file without the keys: centred on the work area at the template's size, as ever.
    {"NoKeys", false, 0, 0, 0, 0, false, true},
    {"Stored", true, 60, 40, 520, 430, true, false},
    // Saved on a monitor left of this one that is gone.
    {"MonitorGone", true, -3000, 120, 520, 430, false, false},
    // Saved smaller than the template allows.
    {"SmallerThanTheTemplate", true, 60, 40, 90, 70, false, true},
};

void PrintTo(const PlacementCase& row, std::ostream* out)
{
    *out << row.name;
}

class PlacementTest : public MainWindowTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, StartPutsTheWindowWhereItWasOnScreen)
{
    const PlacementCase& row = GetParam();
    // The template's own window, for its size and centre.
    Open();
    RECT templateWindow = {};
    GetWindowRect(dialog, &templateWindow);
    Close();
    DeleteFileW(SettingsFilePath().c_str());

    if (row.stored) {
        const std::pair<const wchar_t*, int> keys[] = {
            {L"main_x", row.x}, {L"main_y", row.y}, {L"main_width", row.width},
            {L"main_height", row.height}};
        for (const auto& [key, value] : keys)
            WritePrivateProfileStringW(L"SystemSetting", key,
                                       (L" " + std::to_wstring(value)).c_str(),
                                       SettingsFilePath().c_str());
    }
    Open();
    RECT placed = {};
    GetWindowRect(dialog, &placed);
    SCOPED_TRACE(testing::Message() << "placed at " << placed.left << ", " << placed.top << ", "
                                    << SizeOf(placed).cx << " x " << SizeOf(placed).cy);
    const RECT work = PrimaryWorkArea();
    RECT inside = {};
    IntersectRect(&inside, &placed, &work);
    EXPECT_TRUE(EqualRect(&inside, &placed)) << "on the work area";
    if (row.keptAsStored) {
        const RECT stored = {row.x, row.y, row.x + row.width, row.y + row.height};
        EXPECT_TRUE(EqualRect(&placed, &stored));
    }
    if (row.templateSize) {
        EXPECT_EQ(SizeOf(placed).cx, SizeOf(templateWindow).cx);
        EXPECT_EQ(SizeOf(placed).cy, SizeOf(templateWindow).cy);
    }
    if (!row.stored) {
        EXPECT_TRUE(EqualRect(&placed, &templateWindow));
    }

    // What the close stores is what the next start shows.
    Close();
    EXPECT_EQ(int(GetPrivateProfileIntW(L"SystemSetting", L"main_width", -1, SettingsFilePath().c_str())),
              SizeOf(placed).cx);
    Open();
    RECT again = {};
    GetWindowRect(dialog, &again);
    EXPECT_TRUE(EqualRect(&again, &placed));
}

INSTANTIATE_TEST_SUITE_P(Stored, PlacementTest, testing::ValuesIn(placementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             return std::string(info.param.name);
                         });

// A window closed maximised keeps the rectangle it had before, and opens there.
TEST_F(MainWindowTest, MaximisedWindowSavesItsNormalRectangle)
{
    Open();
    SetWindowPos(dialog, nullptr, 70, 50, 500, 420, SWP_NOZORDER);
    PumpMessages();
    RECT normal = {};
    GetWindowRect(dialog, &normal);
    ShowWindow(dialog, SW_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(dialog) != FALSE; }));
    Close();
    const std::wstring file = SettingsFilePath();
    const int stored[] = {int(GetPrivateProfileIntW(L"SystemSetting", L"main_x", -1, file.c_str())),
                          int(GetPrivateProfileIntW(L"SystemSetting", L"main_y", -1, file.c_str())),
                          int(GetPrivateProfileIntW(L"SystemSetting", L"main_width", -1, file.c_str())),
                          int(GetPrivateProfileIntW(L"SystemSetting", L"main_height", -1, file.c_str()))};
    EXPECT_EQ(stored[0], normal.left);
    EXPECT_EQ(stored[1], normal.top);
    EXPECT_EQ(stored[2], SizeOf(normal).cx);
    EXPECT_EQ(stored[3], SizeOf(normal).cy);
    Open();
    RECT again = {};
    GetWindowRect(dialog, &again);
    EXPECT_TRUE(EqualRect(&again, &normal));
    EXPECT_FALSE(IsZoomed(dialog));
}

// ---- Drops at the cursor ----

enum class Target { upperHalf, lowerHalf, belowTheLast, onAButton, offTheClientArea };

struct DropCase {
    const char* name;
    Target target;
    int entry;                       // the entry under the drop, for the halves
    std::vector<std::wstring> order; // afterwards; X and Y are the dropped files
    std::vector<int> selected;
};

const DropCase dropCases[] = {
    {"UpperHalfOfTheFirst", Target::upperHalf, 0, {L"X.jpg", L"Y.jpg", L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg"}, {0, 1}},
    {"UpperHalfOfTheSecond", Target::upperHalf, 1, {L"a.jpg", L"X.jpg", L"Y.jpg", L"b.jpg", L"c.jpg", L"d.jpg"}, {1, 2}},
    {"LowerHalfOfTheSecond", Target::lowerHalf, 1, {L"a.jpg", L"b.jpg", L"X.jpg", L"Y.jpg", L"c.jpg", L"d.jpg"}, {2, 3}},
    {"LowerHalfOfTheLast", Target::lowerHalf, 3, {L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg", L"X.jpg", L"Y.jpg"}, {4, 5}},
    {"BelowTheLast", Target::belowTheLast, 0, {L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg", L"X.jpg", L"Y.jpg"}, {4, 5}},
    {"OnAButton", Target::onAButton, 0, {L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg", L"X.jpg", L"Y.jpg"}, {4, 5}},
    // A drop the shell marks as outside the client area (the caption, the frame).
    {"OffTheClientArea", Target::offTheClientArea, 0, {L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg", L"X.jpg", L"Y.jpg"}, {4, 5}},
};

void PrintTo(const DropCase& row, std::ostream* out)
{
    *out << row.name;
}

class DropPointTest : public MainWindowTest, public testing::WithParamInterface<DropCase> {};

// The dropped files land by the entry under the point and become the selection, the
// first of them the current entry; the list takes the keyboard.
TEST_P(DropPointTest, DropLandsWhereItIsMade)
{
    const DropCase& row = GetParam();
    Open();
    const std::vector<std::wstring> first = MakeFiles({L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg"});
    const std::vector<std::wstring> dropped = MakeFiles({L"X.jpg", L"Y.jpg"});
    DropAt(first, OverEntry(0, 0.5));   // on an empty list: in order, at the end
    ASSERT_EQ(SourceFileNames(), (std::vector<std::wstring>{L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg"}));
    SetFocus(Control(IDC_SETTINGS));

    POINT point = {};
    switch (row.target) {
    case Target::upperHalf:
        point = OverEntry(row.entry, 0.25);
        break;
    case Target::lowerHalf:
        point = OverEntry(row.entry, 0.75);
        break;
    case Target::belowTheLast:
        point = OverEntry(3, 2.5);
        break;
    case Target::onAButton: {
        const RECT button = ClientRectOf(Control(IDC_UP));
        point = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
        break;
    }
    case Target::offTheClientArea:
        point = OverEntry(0, 0.25);
        break;
    }
    HDROP drop = MakeDrop(dropped, point);
    if (row.target == Target::offTheClientArea) {
        auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
        header->fNC = TRUE;
        GlobalUnlock(drop);
    }
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);

    EXPECT_EQ(SourceFileNames(), row.order);
    EXPECT_EQ(ListBoxItems(List()), row.order);
    EXPECT_EQ(SelectedItems(List()), row.selected);
    EXPECT_EQ(SendMessageW(List(), LB_GETCARETINDEX, 0, 0), row.selected.front());
    EXPECT_EQ(GetFocus(), List());
}

INSTANTIATE_TEST_SUITE_P(Points, DropPointTest, testing::ValuesIn(dropCases),
                         [](const testing::TestParamInfo<DropCase>& info) {
                             return std::string(info.param.name);
                         });

// In a scrolled list the entry under the point is the one shown there.
TEST_F(MainWindowTest, DropOnAScrolledListLandsByTheEntryShown)
{
    Open();
    std::vector<std::wstring> names;
    for (int index = 0; index < 60; ++index)
        names.push_back(L"e" + std::to_wstring(index) + L".jpg");
    DropAt(MakeFiles(names), {1, 1});
    SendMessageW(List(), LB_SETTOPINDEX, 30, 0);
    const int top = int(SendMessageW(List(), LB_GETTOPINDEX, 0, 0));
    ASSERT_GT(top, 0);
    DropAt(MakeFiles({L"X.jpg"}), OverEntry(top + 2, 0.8));
    ASSERT_EQ(testState.sourceList.size(), 61u);
    EXPECT_EQ(SourceFileNames()[size_t(top + 3)], L"X.jpg");
    EXPECT_EQ(SelectedItems(List()), std::vector<int>{top + 3});
}

// A folder dropped on an entry lands there whole, walked, and names the output.
TEST_F(MainWindowTest, FolderDroppedOnAnEntryLandsThereWalked)
{
    Open();
    DropAt(MakeFiles({L"a.jpg", L"b.jpg"}), {1, 1});
    fs::create_directories(sources / "Trip");
    MakeFileOfSize(sources / "Trip" / "2.jpg", 1);
    MakeFileOfSize(sources / "Trip" / "10.jpg", 1);
    DropAt({(sources / "Trip").wstring()}, OverEntry(1, 0.2));
    EXPECT_EQ(SourceFileNames(), (std::vector<std::wstring>{L"a.jpg", L"2.jpg", L"10.jpg", L"b.jpg"}));
    EXPECT_EQ(SelectedItems(List()), (std::vector<int>{1, 2}));
    EXPECT_STREQ(testState.outputPath, L"Trip.pdf");
}

// A walk that ends while a drag holds the mouse or a modal window has the dialog
// disabled does not land under them: it lands once the list is free again.
TEST_F(MainWindowTest, WalkedDropWaitsUntilTheListIsFree)
{
    Open();
    DropAt(MakeFiles({L"a.jpg"}), {1, 1});
    const struct {
        const char* busy;
        void (*hold)(HWND dialog, HWND list);
        void (*release)(HWND dialog);
    } cases[] = {
        {"a drag's capture", [](HWND, HWND list) { SetCapture(list); },
         [](HWND) { ReleaseCapture(); }},
        {"a modal window", [](HWND dialog, HWND) { EnableWindow(dialog, FALSE); },
         [](HWND dialog) { EnableWindow(dialog, TRUE); }},
    };
    size_t entries = 1;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.busy);
        const fs::path folder = sources / row.busy;
        fs::create_directories(folder);
        MakeFileOfSize(folder / "1.jpg", 1);
        row.hold(dialog, List());
        DropAt({folder.wstring()}, {1, 1});
        PumpUntil([] { return false; }, 0.5);
        EXPECT_EQ(testState.sourceList.size(), entries);
        row.release(dialog);
        EXPECT_TRUE(PumpUntil([&] { return testState.sourceList.size() == entries + 1; }));
        ++entries;
    }
}

// ---- The status line ----

struct StatusTextCase {
    size_t entries;
    uint64_t bytes;
    const wchar_t* text;
};

const StatusTextCase statusTextCases[] = {
    {0, 0, L"0 枚"},
    {1, 0, L"1 枚  約 0.1 MB"},             // never shown as nothing
    {1, 52 * 1024, L"1 枚  約 0.1 MB"},
    {3, 1536 * 1024, L"3 枚  約 1.5 MB"},
    {7, 9 * 1048576 + 900000, L"7 枚  約 9.9 MB"},
    {8, 9 * 1048576 + 1010000, L"8 枚  約 10 MB"},   // 9.96 rounds up to whole ones
    {5000, 1300ull * 1048576 + 600000, L"5000 枚  約 1301 MB"},
};

TEST(StatusTextTest, CountAndSizeAsTheLineShowsThem)
{
    for (const StatusTextCase& row : statusTextCases) {
        SCOPED_TRACE(testing::Message() << row.entries << " entries, " << row.bytes << " bytes");
        EXPECT_EQ(StatusText(row.entries, row.bytes), row.text);
    }
}

// A JPEG file counts with its size at any quality; another image by its pixels, more
// at a higher quality, within what JPEG gives a photo.
TEST_F(MainWindowTest, PageSizesFollowTheFileAndTheQuality)
{
    const fs::path jpeg = sources / "photo.JPG";
    MakeFileOfSize(jpeg, 123456);
    const fs::path bitmap = sources / "scan.bmp";
    ASSERT_TRUE(WriteSolidBmp(bitmap.wstring(), 400, 300, RGB(10, 200, 30)));
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    ASSERT_TRUE(SUCCEEDED(CreateImagingFactory(&factory)));

    const FileMeasure jpegMeasure = MeasureFile(factory.Get(), jpeg.wstring());
    EXPECT_TRUE(jpegMeasure.jpeg);
    for (int quality : {10, 90, 100})
        EXPECT_EQ(EstimatedPageBytes(jpegMeasure, PageFlags({}, quality)), 123456u);

    const FileMeasure bitmapMeasure = MeasureFile(factory.Get(), bitmap.wstring());
    EXPECT_FALSE(bitmapMeasure.jpeg);
    EXPECT_EQ(bitmapMeasure.pixels, 400u * 300u);
    uint64_t previous = 0;
    for (int quality : {0, 50, 75, 90, 95, 100}) {
        const uint64_t bytes = EstimatedPageBytes(bitmapMeasure, PageFlags({}, quality));
        EXPECT_GT(bytes, previous) << "quality " << quality;
        EXPECT_GE(bytes, 400u * 300u / 50) << "quality " << quality;
        EXPECT_LE(bytes, 400u * 300u * 3 / 2) << "quality " << quality;
        previous = bytes;
    }
    EXPECT_EQ(MeasureFile(factory.Get(), (sources / "missing.png").wstring()).pixels, 0u);
}

Settings Limited(PaperSize paper, int maxDpi, std::initializer_list<bool Settings::*> flags = {})
{
    Settings settings = PageFlags(flags);
    settings.paper = paper;
    settings.maxDpi = maxDpi;
    return settings;
}

// A page's size follows the pixels the resolution limit leaves of its picture as drawn
// on the paper chosen: fewer at a lower limit and on a smaller paper, more for a picture
// turned to stand on a standing page, more still as exact data; a JPEG the limit leaves
// as it is, on a page of its own size for one, keeps its file's size.
TEST_F(MainWindowTest, PageSizesFollowThePaperAndTheResolution)
{
    const fs::path jpeg = sources / "noise.jpg";
    MakeNoiseJpeg(jpeg, 2000, 1500);
    const fs::path bitmap = sources / "scan.bmp";
    ASSERT_TRUE(WriteSolidBmp(bitmap.wstring(), 2000, 1500, RGB(10, 200, 30)));
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    ASSERT_TRUE(SUCCEEDED(CreateImagingFactory(&factory)));
    for (const fs::path& path : {jpeg, bitmap}) {
        SCOPED_TRACE(path.filename().string());
        const FileMeasure measure = MeasureFile(factory.Get(), path.wstring());
        EXPECT_EQ(measure.picture.width, 2000u);
        EXPECT_EQ(measure.picture.height, 1500u);
        const auto bytes = [&](const Settings& settings, int turns = 0) {
            return EstimatedPageBytes(measure, settings, turns);
        };
        const uint64_t own = bytes(Limited(PaperSize::A4, 0));
        if (path == jpeg) {
            EXPECT_EQ(own, fs::file_size(jpeg));
        }
        // 2000 pixels over A4's 595 points are 242 dpi: 300 leaves them all.
        EXPECT_EQ(bytes(Limited(PaperSize::A4, 300)), own);
        uint64_t previous = own;
        for (int dpi : {200, 150, 100}) {
            EXPECT_LT(bytes(Limited(PaperSize::A4, dpi)), previous) << dpi;
            previous = bytes(Limited(PaperSize::A4, dpi));
        }
        // Half the resolution, a quarter of the pixels.
        EXPECT_NEAR(double(bytes(Limited(PaperSize::A4, 100))) / bytes(Limited(PaperSize::A4, 200)),
                    0.25, 0.01);
        EXPECT_LT(bytes(Limited(PaperSize::L, 150)), bytes(Limited(PaperSize::A4, 150)));
        EXPECT_GT(bytes(Limited(PaperSize::A4, 150), 1), bytes(Limited(PaperSize::A4, 150)));
        EXPECT_GT(bytes(Limited(PaperSize::A4, 150, {&Settings::lossless})),
                  bytes(Limited(PaperSize::A4, 150)));
        EXPECT_EQ(bytes(Limited(PaperSize::A4, 100, {&Settings::imageSizePage})), own);
    }
}

// The line shows the size the settings give: a JPEG as it is, then after a change of
// paper and resolution the size of its smaller copy.
TEST_F(MainWindowTest, StatusLineFollowsThePaperAndTheResolution)
{
    Open();
    const fs::path jpeg = sources / "noise.jpg";
    MakeNoiseJpeg(jpeg, 2000, 1500);
    DropAt({jpeg.wstring()}, {1, 1});
    const std::wstring asItIs = StatusLineText(dialog);
    EXPECT_EQ(asItIs, StatusText(1, fs::file_size(jpeg)));
    const Settings before = testState.settings;
    testState.settings.paper = PaperSize::L;
    testState.settings.maxDpi = 100;
    // A change to the list shows the line anew, as the settings dialog's closing does.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CMD_MOVE_TO_END, 1), 0);
    EXPECT_EQ(StatusLineText(dialog), L"1 枚  約 0.1 MB");
    testState.settings = before;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CMD_MOVE_TO_END, 1), 0);
    EXPECT_EQ(StatusLineText(dialog), asItIs);
}

// The line follows every change: drops, a delete, a move, a drop long enough for the
// worker, and the last delete.
TEST_F(MainWindowTest, StatusLineFollowsEveryChange)
{
    Open();
    EXPECT_EQ(StatusLineText(dialog), L"0 枚");
    MakeFileOfSize(sources / "a.jpg", 300 * 1024);
    MakeFileOfSize(sources / "b.jpg", 200 * 1024);
    MakeFileOfSize(sources / "c.jpg", 52 * 1024);
    DropAt({(sources / "a.jpg").wstring(), (sources / "b.jpg").wstring(),
            (sources / "c.jpg").wstring()}, {1, 1});
    EXPECT_EQ(StatusLineText(dialog), L"3 枚  約 0.5 MB");

    SendMessageW(List(), LB_SETSEL, FALSE, -1);
    SendMessageW(List(), LB_SETSEL, TRUE, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
    EXPECT_EQ(StatusLineText(dialog), L"2 枚  約 0.2 MB");
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CMD_MOVE_TO_END, 1), 0);
    EXPECT_EQ(StatusLineText(dialog), L"2 枚  約 0.2 MB");

    // The same file twice counts twice: it gives two pages.
    DropAt({(sources / "b.jpg").wstring()}, {1, 1});
    EXPECT_EQ(StatusLineText(dialog), L"3 枚  約 0.4 MB");

    // Forty new files: the count comes at once, the size once the worker has measured.
    fs::create_directories(sources / "many");
    for (int index = 0; index < 40; ++index)
        MakeFileOfSize(sources / "many" / ("m" + std::to_string(index) + ".jpg"), 100 * 1024);
    DropAt({(sources / "many").wstring()}, {1, 1});
    ASSERT_EQ(testState.sourceList.size(), 43u);
    EXPECT_EQ(StatusLineText(dialog), L"43 枚");
    EXPECT_TRUE(PumpUntil([&] { return StatusLineText(dialog) != L"43 枚"; }));
    EXPECT_EQ(StatusLineText(dialog), L"43 枚  約 4.3 MB");

    SendMessageW(List(), LB_SETSEL, FALSE, -1);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
    EXPECT_EQ(StatusLineText(dialog), L"0 枚");
}

// The line counts the pages the list gives, each page of a TIFF once, and each at
// the size of its file's first: a chain that links back counts the pages the file
// holds, not the 65535 frames Wine's decoder gives the file as it is.
TEST_F(MainWindowTest, StatusLineCountsTheTiffPagesTheFilesHold)
{
    Open();
    const std::vector<ChainFile> files = WriteChainFiles(sources.wstring());
    ASSERT_FALSE(files.empty());
    MakeFileOfSize(sources / "photo.jpg", 300 * 1024);
    std::vector<std::wstring> paths = {(sources / "photo.jpg").wstring()};
    // Every first page is 40 x 30 pixels.
    FileMeasure firstPage;
    firstPage.pixels = 40 * 30;
    size_t pages = 1;
    uint64_t bytes = 300 * 1024;
    for (const ChainFile& file : files) {
        paths.push_back(file.path);
        const unsigned filePages = CraftedChains()[file.chain].pages;
        pages += filePages;
        bytes += filePages * EstimatedPageBytes(firstPage, testState.settings);
    }
    ASSERT_EQ(pages, 23u);
    DropAt(paths, {1, 1});
    // The platform decoder takes a second or so to open each file that links back.
    ASSERT_TRUE(PumpUntil([&] { return testState.sourceList.size() == 11; }, 60));
    EXPECT_TRUE(PumpUntil([&] { return StatusLineText(dialog) == StatusText(pages, bytes); }, 60))
        << StatusLineText(dialog);
    EXPECT_EQ(StatusLineText(dialog).substr(0, 5), L"23 枚 ");
}

// A change while the worker measures shows the new count, and the size that follows
// is that of the list as it is then.
TEST_F(MainWindowTest, StatusLineAfterTheWorkerIsThatOfTheListAsItIsThen)
{
    Open();
    fs::create_directories(sources / "many");
    for (int index = 0; index < 60; ++index)
        MakeFileOfSize(sources / "many" / ("m" + std::to_string(index) + ".jpg"), 50 * 1024);
    DropAt({(sources / "many").wstring()}, {1, 1});
    SendMessageW(List(), LB_SETSEL, FALSE, -1);
    SendMessageW(List(), LB_SELITEMRANGEEX, 0, 19);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
    ASSERT_EQ(testState.sourceList.size(), 40u);
    EXPECT_TRUE(PumpUntil([&] { return StatusLineText(dialog).find(L"MB") != std::wstring::npos; }));
    EXPECT_EQ(StatusLineText(dialog), L"40 枚  約 2.0 MB");
}

// ---- Ctrl+Home and Ctrl+End ----

struct EdgeMoveCase {
    const char* name;
    WORD command;
    std::vector<int> selected;
    int caret;
    std::vector<int> order;     // old indices in their new places
    std::vector<int> after;     // selected afterwards
    int caretAfter;
};

const EdgeMoveCase edgeMoveCases[] = {
    {"ToTop", CMD_MOVE_TO_TOP, {2, 4, 5}, 4, {2, 4, 5, 0, 1, 3, 6}, {0, 1, 2}, 1},
    {"ToEnd", CMD_MOVE_TO_END, {0, 2, 5}, 0, {1, 3, 4, 6, 0, 2, 5}, {4, 5, 6}, 4},
    // The focus rectangle stays on its entry, which the block passes.
    {"ToTopCaretOnAnother", CMD_MOVE_TO_TOP, {5, 6}, 3, {5, 6, 0, 1, 2, 3, 4}, {0, 1}, 5},
    {"ToTopAlreadyThere", CMD_MOVE_TO_TOP, {0, 1, 4}, 4, {0, 1, 4, 2, 3, 5, 6}, {0, 1, 2}, 2},
    {"ToEndAlreadyThere", CMD_MOVE_TO_END, {5, 6}, 6, {0, 1, 2, 3, 4, 5, 6}, {5, 6}, 6},
    {"NothingSelected", CMD_MOVE_TO_END, {}, 2, {0, 1, 2, 3, 4, 5, 6}, {}, 2},
};

void PrintTo(const EdgeMoveCase& row, std::ostream* out)
{
    *out << row.name;
}

class EdgeMoveTest : public MainWindowTest, public testing::WithParamInterface<EdgeMoveCase> {};

TEST_P(EdgeMoveTest, SelectionMovesToTheEdgeInItsOrder)
{
    const EdgeMoveCase& row = GetParam();
    Open();
    std::vector<std::wstring> names;
    for (int index = 0; index < 7; ++index)
        names.push_back(std::to_wstring(index) + L".jpg");
    DropAt(MakeFiles(names), {1, 1});
    SendMessageW(List(), LB_SETSEL, FALSE, -1);
    for (int index : row.selected)
        SendMessageW(List(), LB_SETSEL, TRUE, index);
    SendMessageW(List(), LB_SETCARETINDEX, row.caret, FALSE);

    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(row.command, 1), 0);
    std::vector<std::wstring> expected;
    for (int index : row.order)
        expected.push_back(names[size_t(index)]);
    EXPECT_EQ(SourceFileNames(), expected);
    EXPECT_EQ(ListBoxItems(List()), expected);
    EXPECT_EQ(SelectedItems(List()), row.after);
    EXPECT_EQ(SendMessageW(List(), LB_GETCARETINDEX, 0, 0), row.caretAfter);
}

INSTANTIATE_TEST_SUITE_P(Moves, EdgeMoveTest, testing::ValuesIn(edgeMoveCases),
                         [](const testing::TestParamInfo<EdgeMoveCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The command line ----

struct CommandLineCase {
    const char* name;
    const wchar_t* line;
    std::vector<std::wstring> paths;   // "<here>" stands for the current folder
};

const CommandLineCase commandLineCases[] = {
    {"ProgramAlone", L"\"C:\\Program Files\\Q\\Quirewick.exe\"", {}},
    {"Empty", L"", {}},
    // As Explorer's Send To passes them: each full path quoted when it holds a blank.
    {"FullPaths", L"Quirewick.exe \"C:\\photos 2024\\a.jpg\" C:\\scans\\b.png \"D:\\trip\"",
     {L"C:\\photos 2024\\a.jpg", L"C:\\scans\\b.png", L"D:\\trip"}},
    {"Relative", L"Quirewick.exe sub\\c.jpg .\\d.png", {L"<here>\\sub\\c.jpg", L"<here>\\d.png"}},
};

TEST(CommandLineTest, ArgumentsBecomeFullPathsInTheirOrder)
{
    for (const CommandLineCase& row : commandLineCases) {
        SCOPED_TRACE(row.name);
        std::vector<std::wstring> expected;
        for (std::wstring path : row.paths) {
            if (path.rfind(L"<here>", 0) == 0)
                path.replace(0, 6, CurrentFolder());
            expected.push_back(path);
        }
        EXPECT_EQ(PathsFromCommandLine(row.line), expected);
    }
}

// Three files and a folder, as the start adds them: in their order, the folder walked
// and naming the output, everything selected, the line counting them.
TEST_F(MainWindowTest, StartPathsAreAddedAsADropOfThem)
{
    Open();
    const std::vector<std::wstring> files = MakeFiles({L"c.jpg", L"a.jpg", L"b.jpg"});
    fs::create_directories(sources / "Album");
    MakeFileOfSize(sources / "Album" / "x2.jpg", 1);
    MakeFileOfSize(sources / "Album" / "x1.jpg", 1);
    std::vector<std::wstring> start = files;
    start.push_back((sources / "Album").wstring());
    AddStartPaths(testState, start);
    EXPECT_EQ(SourceFileNames(), (std::vector<std::wstring>{L"c.jpg", L"a.jpg", L"b.jpg", L"x1.jpg", L"x2.jpg"}));
    EXPECT_STREQ(testState.outputPath, L"Album.pdf");
    EXPECT_EQ(SelectedItems(List()), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(StatusLineText(dialog), L"5 枚  約 0.1 MB");
}

// ---- The walk's order ----

// Explorer's own comparison, as the walk names its order: numbers by value, case
// ignored, ties by the characters.
bool ExplorerBefore(const std::wstring& a, const std::wstring& b)
{
    const int logical = StrCmpLogicalW(a.c_str(), b.c_str());
    return logical != 0 ? logical < 0 : a < b;
}

// Names where a plain natural order agrees with Explorer's and names where it does not
// (marks, accents, full-width digits): the walk gives Explorer's order for both.
TEST_F(MainWindowTest, WalkSortsAsExplorersComparisonDoes)
{
    const std::vector<std::vector<std::wstring>> folders = {
        {L"IMG_10.jpg", L"IMG_2.jpg", L"img_1.jpg", L"IMG_0003.jpg", L"IMG_100.jpg", L"PXL_5.jpg"},
        {L"_b.jpg", L"a.jpg", L"B.jpg", L"-c.jpg", L"\u00E4.jpg", L"z.jpg", L"\uFF12.jpg",
         L"1.jpg", L"a b.jpg", L"ab.jpg", L"a-b.jpg", L"[x].jpg"},
    };
    for (size_t folder = 0; folder < folders.size(); ++folder) {
        SCOPED_TRACE(testing::Message() << "folder " << folder);
        const fs::path dropped = sources / ("order" + std::to_string(folder));
        fs::create_directories(dropped);
        std::vector<std::wstring> expected;
        for (const std::wstring& name : folders[folder]) {
            MakeFileOfSize(dropped / name, 1);
            expected.push_back((dropped / name).wstring());
        }
        std::sort(expected.begin(), expected.end(), [](const std::wstring& a, const std::wstring& b) {
            return ExplorerBefore(PathFindFileNameW(a.c_str()), PathFindFileNameW(b.c_str()));
        });
        EXPECT_EQ(ExpandDroppedPaths({dropped.wstring()}).files, expected);
    }
}

// ---- Walks on workers ----

// Each walk reports once; the drops come off the queue in the order they were made,
// whichever walk ends first.
TEST_F(MainWindowTest, WalkedDropsComeInDropOrder)
{
    HWND window = CreateHiddenOwner(L"QwWalkReports");
    ASSERT_NE(window, nullptr);
    fs::create_directories(sources / "big");
    for (int index = 0; index < 400; ++index)
        MakeFileOfSize(sources / "big" / ("f" + std::to_string(index) + ".jpg"), 1);
    const std::vector<std::wstring> single = MakeFiles({L"one.jpg"});
    DropWalks walks;
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    StartDropWalk(walks, window, {(sources / "big").wstring()}, 3, font);
    StartDropWalk(walks, window, single, -1, font);

    const std::unique_ptr<DropWalk> first = TakeWalkedDrop(walks, INFINITE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->index, 3);
    EXPECT_EQ(first->items.files.size(), 400u);
    EXPECT_EQ(first->items.folders, std::vector<std::wstring>{(sources / "big").wstring()});
    const std::unique_ptr<DropWalk> second = TakeWalkedDrop(walks, INFINITE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->items.files, single);
    EXPECT_EQ(second->texts.texts, std::vector<std::wstring>{L"one.jpg"});
    EXPECT_GT(second->texts.widest, 0);
    EXPECT_EQ(TakeWalkedDrop(walks, 0), nullptr);

    int reports = 0;
    MSG message;
    while (PeekMessageW(&message, window, MSG_DROP_WALKED, MSG_DROP_WALKED, PM_REMOVE))
        ++reports;
    EXPECT_EQ(reports, 2);
    DestroyWindow(window);
}

}  // namespace
