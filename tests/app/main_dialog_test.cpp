// The main dialog made from its template with the real procedure and the real
// subsystems behind it: drops, commands, accelerators and the close.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/accelerators.h"
#include "tests/common/test_state.h"
#include "app/main_dialog.h"
#include "app/preview/fitted_drawing.h"
#include "app/preview/preview.h"
#include "app/preview/preview_window.h"
#include "app/preview/thumbnail_box.h"
#include "resources/resource.h"
#include "tests/common/bmp_file.h"
#include "tests/common/drop_files.h"
#include "tests/common/list_box.h"
#include "tests/common/main_dialog_run.h"
#include "tests/common/mouse_input.h"
#include "tests/common/test_windows.h"

namespace fs = std::filesystem;

namespace {

fs::path WorkFolderPath()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return fs::path(temp) / "Quirewick";
}

void MakeFile(const fs::path& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
}

// A real left click (through the input queue) on item index of listBox.
void ClickItem(HWND listBox, int index)
{
    RECT item = {};
    SendMessageW(listBox, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    POINT centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(listBox, &centre);
    ClickOnScreen(centre.x, centre.y);
    // The input arrives through the display server; wait for the button to come up.
    for (int round = 0; round < 100; ++round) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
        if (round > 5 && GetCapture() == nullptr)
            break;
    }
}

// Windows that came into being or were activated while a hook was installed. Their
// creation is refused, so a dialog opened by mistake cannot block the test.
struct WindowWatch {
    std::vector<std::wstring> createdTitles;
    int activations = 0;
};
WindowWatch* currentWatch = nullptr;

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
        const wchar_t* name = create->lpcs->lpszName;
        const bool hasName = name && !IS_INTRESOURCE(name);
        currentWatch->createdTitles.push_back(hasName ? name : L"");
        return 1;
    }
    if (code == HCBT_ACTIVATE && reinterpret_cast<HWND>(wParam) != testState.dialog)
        ++currentWatch->activations;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

WindowWatch RunCommandWatched(HWND dialog, WORD command)
{
    WindowWatch watch;
    currentWatch = &watch;
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    UnhookWindowsHookEx(hook);
    currentWatch = nullptr;
    return watch;
}

// Ctrl and Shift held or not, Alt not, as the keyboard state the next key sees.
void SetModifiers(bool control, bool shift)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    keys[VK_MENU] = keys[VK_LMENU] = 0;
    SetKeyboardState(keys);
}

// Feeds one key press through the accelerator table alone, with Ctrl and Shift held as
// given. True when it was translated.
bool TranslateKey(HACCEL accelerators, HWND target, UINT key, bool control, bool shift = false)
{
    SetModifiers(control, shift);
    MSG message = {};
    message.hwnd = target;
    message.message = WM_KEYDOWN;
    message.wParam = key;
    message.lParam = 1 | (MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16);
    const bool translated = TranslateAcceleratorW(testState.dialog, accelerators, &message) != 0;
    SetModifiers(false, false);
    return translated;
}

// What the program's message loop does with one message.
void RunThroughLoop(HACCEL accelerators, MSG message)
{
    DispatchAppMessage(testState.dialog, accelerators, &message);
}

// One key press and release for target, through the program's message loop, with the
// characters it makes.
void FeedKey(HACCEL accelerators, HWND target, UINT key, bool shift = false)
{
    SetModifiers(false, shift);
    const LPARAM scan = LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    RunThroughLoop(accelerators, MSG{target, WM_KEYDOWN, key, 1 | scan, 0, {}});
    RunThroughLoop(accelerators, MSG{target, WM_KEYUP, key, LPARAM(0xC0000001) | scan, 0, {}});
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the test to find, as the loop would have ended on it.
            PostQuitMessage(int(message.wParam));
            break;
        }
        RunThroughLoop(accelerators, message);
    }
    SetModifiers(false, false);
}

class MainDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileW(SettingsFilePath().c_str());
        RemoveDirectoryW(WorkFolderPath().c_str());
        testState.sourceList.clear();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        sources = fs::path(temp) / ("qw_main_dialog_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(sources);
        fs::create_directories(sources / "folder" / "inner");
        MakeFile(sources / "a.png");
        MakeFile(sources / "b.jpg");
        // One entry per folder level: the folder walk takes entries in the platform's order.
        MakeFile(sources / "folder" / "inner" / "c.png");
        MakeFile(sources / "d.bmp");
    }

    void TearDown() override
    {
        CloseMainDialog(dialog);
        fs::remove_all(sources);
        DeleteFileW(SettingsFilePath().c_str());
    }

    void CreateMainDialog()
    {
        dialog = OpenMainDialog();
        ASSERT_NE(dialog, nullptr);
    }

    // Drops two files, the folder and one more file: a, b, c (from the subfolder), d.
    void DropSources()
    {
        const std::vector<std::wstring> dropped = {(sources / "a.png").wstring(),
                                                   (sources / "b.jpg").wstring(),
                                                   (sources / "folder").wstring(),
                                                   (sources / "d.bmp").wstring()};
        SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dropped)), 0);
    }

    void Select(const std::vector<int>& items)
    {
        SendMessageW(testState.fileListBox, LB_SETSEL, FALSE, -1);
        for (int item : items)
            SendMessageW(testState.fileListBox, LB_SETSEL, TRUE, item);
    }

    std::vector<std::wstring> SourceNames()
    {
        return SourceFileNames();
    }

    HWND dialog = nullptr;
    fs::path sources;
};

TEST_F(MainDialogTest, InitialisationSetsUpTheRun)
{
    const std::wstring settings = SettingsFilePath();
    WritePrivateProfileStringW(L"SystemSetting", L"preview_x", L" 40", settings.c_str());
    WritePrivateProfileStringW(L"SystemSetting", L"preview_y", L" 50", settings.c_str());
    WritePrivateProfileStringW(L"SystemSetting", L"preview_width", L" 300", settings.c_str());
    WritePrivateProfileStringW(L"SystemSetting", L"preview_height", L" 200", settings.c_str());
    WritePrivateProfileStringW(L"SystemSetting", L"quality", L" 55", settings.c_str());
    CreateMainDialog();

    EXPECT_EQ(testState.dialog, dialog);
    EXPECT_EQ(testState.fileListBox, GetDlgItem(dialog, IDC_FILE_LIST));
    HWND thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
    // The box's subclass is installed: only an installed one can be removed.
    EXPECT_TRUE(RemoveWindowSubclass(thumbnail, ThumbnailBoxProc, 0));
    EXPECT_TRUE(MakeThumbnailBox(thumbnail, testState.preview));
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_EQ(fs::path(testState.workFolder), WorkFolderPath());
    EXPECT_TRUE(fs::is_directory(WorkFolderPath()));
    EXPECT_EQ(testState.settingsPath, settings);
    EXPECT_EQ(testState.settings.quality, 55);
    EXPECT_TRUE(testState.sourceList.empty());

    // The preview window: owned by the main dialog, hidden, placed as the file says.
    ASSERT_TRUE(IsWindow(testState.previewWindow));
    EXPECT_EQ(GetWindow(testState.previewWindow, GW_OWNER), dialog);
    EXPECT_FALSE(IsWindowVisible(testState.previewWindow));
    RECT placed = {};
    GetWindowRect(testState.previewWindow, &placed);
    EXPECT_EQ(placed.left, 40);
    EXPECT_EQ(placed.top, 50);
    EXPECT_EQ(placed.right - placed.left, 300);
    EXPECT_EQ(placed.bottom - placed.top, 200);
}

TEST_F(MainDialogTest, DropOfFilesAndFolderFillsTheList)
{
    CreateMainDialog();
    DropSources();
    const std::vector<std::wstring> expected = {L"a.png", L"b.jpg", L"c.png", L"d.bmp"};
    EXPECT_EQ(ListBoxItems(testState.fileListBox), expected);
    EXPECT_EQ(SourceNames(), expected);
    ASSERT_EQ(testState.sourceList.size(), 4u);
    EXPECT_EQ(SourcePaths()[2], (sources / "folder" / "inner" / "c.png").wstring());
    // A drop with a folder names the output after the first folder.
    EXPECT_EQ(std::wstring(testState.outputPath), L"folder.pdf");
}

struct ListCommandCase {
    const char* name;
    WORD command;
    UINT key;             // the accelerator key that gives the same command
    bool control;
    std::vector<int> selectBefore;
    std::vector<std::wstring> orderAfter;
    std::vector<int> selectedAfter;
};

const ListCommandCase listCommandCases[] = {
    {"Up", IDC_UP, VK_UP, true, {2}, {L"a.png", L"c.png", L"b.jpg", L"d.bmp"}, {1}},
    {"Down", IDC_DOWN, VK_DOWN, true, {1}, {L"a.png", L"c.png", L"b.jpg", L"d.bmp"}, {2}},
    // The entry that took the first deleted one's place is selected.
    {"Delete", IDC_DELETE, VK_DELETE, false, {0, 3}, {L"b.jpg", L"c.png"}, {0}},
    {"SelectAllCtrlA", CMD_SELECT_ALL, 'A', true, {1}, {L"a.png", L"b.jpg", L"c.png", L"d.bmp"},
     {0, 1, 2, 3}},
    // Home alone selects every entry, also where the list box would go to its first entry.
    {"SelectAllHome", CMD_SELECT_ALL, VK_HOME, false, {2},
     {L"a.png", L"b.jpg", L"c.png", L"d.bmp"}, {0, 1, 2, 3}},
    // The selected entries go to the top or the end in their order, and stay selected.
    {"MoveToTop", CMD_MOVE_TO_TOP, VK_HOME, true, {1, 3}, {L"b.jpg", L"d.bmp", L"a.png", L"c.png"},
     {0, 1}},
    {"MoveToEnd", CMD_MOVE_TO_END, VK_END, true, {0, 2}, {L"b.jpg", L"d.bmp", L"a.png", L"c.png"},
     {2, 3}},
};

class ListCommandTest : public MainDialogTest, public testing::WithParamInterface<ListCommandCase> {};

TEST_P(ListCommandTest, CommandReachesTheList)
{
    const ListCommandCase& row = GetParam();
    CreateMainDialog();
    DropSources();
    Select(row.selectBefore);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(row.command, BN_CLICKED), 0);
    EXPECT_EQ(ListBoxItems(testState.fileListBox), row.orderAfter);
    EXPECT_EQ(SourceNames(), row.orderAfter);
    EXPECT_EQ(SelectedItems(testState.fileListBox), row.selectedAfter);
}

// The key reaches the list whichever of the program's windows the message is for.
TEST_P(ListCommandTest, AcceleratorReachesTheListFromEveryWindow)
{
    const ListCommandCase& row = GetParam();
    HACCEL accelerators = CreateAppAccelerators();
    ASSERT_NE(accelerators, nullptr);
    CreateMainDialog();
    const HWND targets[] = {testState.fileListBox, GetDlgItem(dialog, IDC_THUMBNAIL),
                            testState.previewWindow, GetDlgItem(dialog, IDC_CREATE)};
    for (HWND target : targets) {
        SCOPED_TRACE(testing::Message() << "target window " << target);
        testState.sourceList.clear();
        SendMessageW(testState.fileListBox, LB_RESETCONTENT, 0, 0);
        DropSources();
        Select(row.selectBefore);
        if (target == testState.previewWindow)
            ShowWindow(target, SW_SHOW);
        SetFocus(target);
        EXPECT_TRUE(TranslateKey(accelerators, target, row.key, row.control));
        EXPECT_EQ(ListBoxItems(testState.fileListBox), row.orderAfter);
        EXPECT_EQ(SourceNames(), row.orderAfter);
        EXPECT_EQ(SelectedItems(testState.fileListBox), row.selectedAfter);
    }
    DestroyAcceleratorTable(accelerators);
}

INSTANTIATE_TEST_SUITE_P(Commands, ListCommandTest, testing::ValuesIn(listCommandCases),
                         [](const testing::TestParamInfo<ListCommandCase>& info) {
                             return std::string(info.param.name);
                         });

struct NotAcceleratorCase {
    UINT key;
    bool control;
    bool shift;
};

// Only the exact modifiers count: these reach the focused window as usual.
const NotAcceleratorCase notAcceleratorCases[] = {
    {VK_UP, false, false},   {VK_DOWN, false, false},  {VK_END, false, false},
    {VK_HOME, false, true},  {VK_DELETE, false, true}, {'A', false, false},
    {VK_ESCAPE, true, false}, {VK_RETURN, false, false}, {VK_TAB, false, false},
};

TEST_F(MainDialogTest, OtherKeysAreNotTranslated)
{
    HACCEL accelerators = CreateAppAccelerators();
    CreateMainDialog();
    DropSources();
    for (const auto& row : notAcceleratorCases) {
        SCOPED_TRACE(testing::Message() << "key " << row.key << " ctrl " << row.control
                                        << " shift " << row.shift);
        EXPECT_FALSE(TranslateKey(accelerators, testState.fileListBox, row.key, row.control, row.shift));
    }
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(testState.sourceList.size(), 4u);
    DestroyAcceleratorTable(accelerators);
}

TEST_F(MainDialogTest, CreateWithEmptyListOpensNothing)
{
    CreateMainDialog();
    const WindowWatch watch = RunCommandWatched(dialog, IDC_CREATE);
    EXPECT_TRUE(watch.createdTitles.empty());
    EXPECT_EQ(watch.activations, 0);
}

TEST_F(MainDialogTest, CreateWithEntriesOpensTheSaveDialog)
{
    CreateMainDialog();
    DropSources();
    const WindowWatch watch = RunCommandWatched(dialog, IDC_CREATE);
    EXPECT_FALSE(watch.createdTitles.empty());
    // The command works on its own copy; the list stays as it was.
    EXPECT_EQ(testState.sourceList.size(), 4u);
}

TEST_F(MainDialogTest, SettingsButtonOpensTheSettingsDialog)
{
    CreateMainDialog();
    const WindowWatch watch = RunCommandWatched(dialog, IDC_SETTINGS);
    ASSERT_FALSE(watch.createdTitles.empty());
    EXPECT_EQ(watch.createdTitles.front(), L"Quirewick設定");
}

struct ListNotificationCase {
    const char* name;
    WORD notification;
    bool draws;
};

// Only a selection change redraws; a double click does nothing beyond the selection
// change it also causes.
const ListNotificationCase listNotificationCases[] = {
    {"SelectionChange", LBN_SELCHANGE, true},
    {"DoubleClick", LBN_DBLCLK, false},
    {"FocusGained", LBN_SETFOCUS, false},
    {"SelectionCancelled", LBN_SELCANCEL, false},
};

class ListNotificationTest : public MainDialogTest,
                             public testing::WithParamInterface<ListNotificationCase> {};

TEST_P(ListNotificationTest, OnlySelectionChangeDrawsTheThumbnail)
{
    const ListNotificationCase& row = GetParam();
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF blue = RGB(0, 0, 255);
    ASSERT_TRUE(WriteSolidBmp((sources / "red.bmp").wstring(), 8, 8, red));
    ASSERT_TRUE(WriteSolidBmp((sources / "blue.bmp").wstring(), 8, 8, blue));
    CreateMainDialog();
    SendMessageW(dialog, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({(sources / "red.bmp").wstring(),
                                                    (sources / "blue.bmp").wstring()})), 0);
    WaitForPreviewPictures();
    HWND thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
    ASSERT_EQ(CentreOf(thumbnail), red) << "the focus rectangle is on the first entry";
    // The list box's own messages move the focus rectangle without a notification.
    SendMessageW(testState.fileListBox, LB_SETCARETINDEX, 1, FALSE);
    SendMessageW(testState.fileListBox, LB_SETSEL, TRUE, 1);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, row.notification),
                 reinterpret_cast<LPARAM>(testState.fileListBox));
    WaitForPreviewPictures();
    EXPECT_EQ(CentreOf(thumbnail), row.draws ? blue : red);
}

// Delete shows the entry that takes the deleted one's place, decoded once (ahead, as the
// next entry); the last Delete leaves both windows blank.
TEST_F(MainDialogTest, DeleteShowsTheNextEntryAndBlanksAnEmptyList)
{
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF blue = RGB(0, 0, 255);
    ASSERT_TRUE(WriteSolidBmp((sources / "red.bmp").wstring(), 8, 8, red));
    ASSERT_TRUE(WriteSolidBmp((sources / "blue.bmp").wstring(), 8, 8, blue));
    CreateMainDialog();
    SendMessageW(dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    SendMessageW(dialog, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({(sources / "red.bmp").wstring(),
                                                    (sources / "blue.bmp").wstring()})), 0);
    WaitForPreviewPictures();
    HWND thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
    ASSERT_EQ(CentreOf(thumbnail), red);
    Select({0});
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
    WaitForPreviewPictures();
    EXPECT_EQ(SelectedItems(testState.fileListBox), std::vector<int>{0});
    EXPECT_EQ(CentreOf(thumbnail), blue);
    EXPECT_EQ(CentreOf(testState.previewWindow), blue);
    const CachedPicture* shown = FindPicture(testState.preview.cache, {(sources / "blue.bmp").wstring()});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->decodes, 1u);

    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
    WaitForPreviewPictures();
    EXPECT_TRUE(testState.sourceList.empty());
    EXPECT_EQ(CentreOf(thumbnail), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(CentreOf(testState.previewWindow), GetSysColor(COLOR_BTNFACE));
}

// After plain arrow keys and after deletes, a click shows the entry clicked.
TEST_F(MainDialogTest, ClicksAfterArrowKeysAndDeletesShowTheClickedEntry)
{
    std::vector<std::wstring> paths;
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0), RGB(200, 200, 0),
                                RGB(0, 200, 200)};
    for (int index = 0; index < 5; ++index) {
        paths.push_back((sources / ("c" + std::to_string(index) + ".bmp")).wstring());
        ASSERT_TRUE(WriteSolidBmp(paths.back(), 8, 8, colours[index]));
    }
    CreateMainDialog();
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
    SetForegroundWindow(dialog);
    SetFocus(testState.fileListBox);
    PumpMessages();
    HWND thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
    HACCEL accelerators = CreateAppAccelerators();
    FeedKey(accelerators, testState.fileListBox, VK_DOWN);
    FeedKey(accelerators, testState.fileListBox, VK_DOWN);
    WaitForPreviewPictures();
    EXPECT_EQ(CentreOf(thumbnail), colours[2]);
    for (int index : {0, 3, 2}) {
        ClickItem(testState.fileListBox, index);
        WaitForPreviewPictures();
        EXPECT_EQ(CentreOf(thumbnail), colours[index]) << "click on " << index;
    }
    FeedKey(accelerators, testState.fileListBox, VK_DELETE);   // c2 goes, c3 takes its place
    WaitForPreviewPictures();
    EXPECT_EQ(CentreOf(thumbnail), colours[3]);
    FeedKey(accelerators, testState.fileListBox, VK_DELETE);   // c3 goes
    WaitForPreviewPictures();
    EXPECT_EQ(CentreOf(thumbnail), colours[4]);
    for (int index : {2, 0}) {   // the list is c0, c1, c4
        ClickItem(testState.fileListBox, index);
        WaitForPreviewPictures();
        EXPECT_EQ(CentreOf(thumbnail), colours[index == 2 ? 4 : index]) << "click on " << index;
    }
    DestroyAcceleratorTable(accelerators);
}

INSTANTIATE_TEST_SUITE_P(Notifications, ListNotificationTest,
                         testing::ValuesIn(listNotificationCases),
                         [](const testing::TestParamInfo<ListNotificationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MainDialogTest, ThumbnailClickMessageTogglesThePreview)
{
    CreateMainDialog();
    SendMessageW(dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    EXPECT_TRUE(IsWindowVisible(testState.previewWindow));
    SendMessageW(dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    EXPECT_FALSE(IsWindowVisible(testState.previewWindow));
}

struct CloseCase {
    const char* name;
    bool escapeAccelerator;   // else the close box (WM_SYSCOMMAND SC_CLOSE)
    bool fromPreview;         // the key message is for the preview window
};

const CloseCase closeCases[] = {
    {"EscapeInList", true, false},
    {"CloseBox", false, false},
};

class CloseTest : public MainDialogTest, public testing::WithParamInterface<CloseCase> {};

// Every way to close runs the same close: settings written, working folder removed,
// quit posted with 0, both windows gone.
TEST_P(CloseTest, CloseTakesEverythingDown)
{
    const CloseCase& row = GetParam();
    HACCEL accelerators = CreateAppAccelerators();
    CreateMainDialog();
    DropSources();
    HWND preview = testState.previewWindow;
    ASSERT_TRUE(fs::is_directory(WorkFolderPath()));
    if (row.escapeAccelerator) {
        HWND target = row.fromPreview ? preview : testState.fileListBox;
        if (row.fromPreview)
            ShowWindow(preview, SW_SHOW);
        FeedKey(accelerators, target, VK_ESCAPE);
    } else {
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(preview));
    MSG quit = {};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
    EXPECT_FALSE(fs::exists(WorkFolderPath()));

    wchar_t keys[1024] = {};
    const DWORD length = GetPrivateProfileStringW(L"SystemSetting", nullptr, L"", keys, 1024,
                                                  SettingsFilePath().c_str());
    std::vector<std::wstring> names;
    for (const wchar_t* key = keys; key < keys + length && *key; key += wcslen(key) + 1)
        names.push_back(key);
    const std::vector<std::wstring> expected = {
        L"preview_x", L"preview_y", L"preview_width", L"preview_height", L"main_x", L"main_y",
        L"main_width", L"main_height", L"size", L"yoko", L"yohaku", L"ue", L"noZoom", L"quality",
        L"lossless", L"dpi", L"paper", L"max_dpi", L"r2l", L"spread", L"outline", L"view",
        L"thumb_size"};
    EXPECT_EQ(names, expected);
    DestroyAcceleratorTable(accelerators);
}

INSTANTIATE_TEST_SUITE_P(Routes, CloseTest, testing::ValuesIn(closeCases),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

// Under the main loop Escape pressed in the preview window hides just the preview.
TEST_F(MainDialogTest, EscapeInThePreviewHidesItAndTheProgramRuns)
{
    HACCEL accelerators = CreateAppAccelerators();
    CreateMainDialog();
    DropSources();
    SendMessageW(dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    ASSERT_TRUE(IsWindowVisible(testState.previewWindow));
    FeedKey(accelerators, testState.previewWindow, VK_ESCAPE);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindow(testState.previewWindow));
    EXPECT_FALSE(IsWindowVisible(testState.previewWindow));
    EXPECT_EQ(testState.sourceList.size(), 4u);
    MSG quit = {};
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    DestroyAcceleratorTable(accelerators);
}

TEST_F(MainDialogTest, ListHasTheFocusAfterStartAndAfterADrop)
{
    CreateMainDialog();
    SetForegroundWindow(dialog);
    PumpMessages();
    EXPECT_EQ(GetFocus(), testState.fileListBox);
    SetFocus(GetDlgItem(dialog, IDC_SETTINGS));
    DropSources();
    EXPECT_EQ(GetFocus(), testState.fileListBox);
}

// Tab and Shift+Tab walk the controls in template order; Enter and Space press the
// focused button; the six accelerators still come first.
TEST_F(MainDialogTest, KeyboardReachesEveryControlInTemplateOrder)
{
    HACCEL accelerators = CreateAppAccelerators();
    CreateMainDialog();
    DropSources();
    SetForegroundWindow(dialog);
    PumpMessages();
    Select({1});
    SendMessageW(testState.fileListBox, LB_SETCARETINDEX, 1, FALSE);
    SetFocus(testState.fileListBox);
    const int order[] = {IDC_THUMBNAIL, IDC_UP, IDC_DOWN, IDC_DELETE, IDC_CREATE, IDC_SETTINGS,
                         IDC_FILE_LIST};
    for (int id : order) {
        FeedKey(accelerators, GetFocus(), VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, id)) << "Tab to " << id;
    }
    for (int back = 0; back < 4; ++back)
        FeedKey(accelerators, GetFocus(), VK_TAB, true);
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, IDC_DOWN)) << "Shift+Tab back from the list";

    FeedKey(accelerators, GetFocus(), VK_RETURN);
    EXPECT_EQ(SourceNames(), (std::vector<std::wstring>{L"a.png", L"c.png", L"b.jpg", L"d.bmp"}));
    FeedKey(accelerators, GetFocus(), VK_TAB, true);
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, IDC_UP));
    FeedKey(accelerators, GetFocus(), VK_SPACE);
    EXPECT_EQ(SourceNames(), (std::vector<std::wstring>{L"a.png", L"b.jpg", L"c.png", L"d.bmp"}));

    // Delete from a focused button is still the accelerator, not a key for the button.
    FeedKey(accelerators, GetFocus(), VK_DELETE);
    EXPECT_EQ(SourceNames(), (std::vector<std::wstring>{L"a.png", L"c.png", L"d.bmp"}));
    FeedKey(accelerators, GetFocus(), VK_ESCAPE);
    EXPECT_FALSE(IsWindow(dialog));
    DestroyAcceleratorTable(accelerators);
}

TEST_F(MainDialogTest, WorkingFolderWithFilesStaysAfterClose)
{
    CreateMainDialog();
    MakeFile(WorkFolderPath() / "left.txt");
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(fs::exists(WorkFolderPath() / "left.txt"));
    fs::remove_all(WorkFolderPath());
}

}  // namespace
