// The about dialog, opened for real and looked at from inside its own modal loop, closed
// by each of its ways; and the main window's system menu, opened as Alt+Space opens it,
// with its last item chosen by the keys. A thread timer set by the test fires inside
// those loops.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/about_dialog.h"
#include "resources/resource.h"
#include "tests/common/main_dialog_run.h"
#include "tests/common/menu_items.h"
#include "tests/common/mouse_input.h"
#include "tests/common/owner_fixture.h"
#include "tests/common/test_windows.h"

namespace {

constexpr wchar_t Caption[] = L"Quirewickのバージョン情報";

// A text file as the release ships it, UTF-8 after a byte-order mark, as UTF-16.
std::wstring ReadReleaseText(const wchar_t* name)
{
    std::ifstream file(std::filesystem::path(QW_TEXTS_DIR) / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::wstring text(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), text.data(), int(text.size()));
    return text;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(GetWindowTextW(window, text.data(), int(text.size())));
    return text;
}

// How the test closes the dialog, as a person would.
enum class Ending { ClickOk, Enter, Escape, CloseBox };

// What the dialog showed.
struct AboutView {
    bool seen = false;
    HWND owner = nullptr;
    std::wstring name, version, licence, notices;
    LONG noticesStyle = 0;
    bool focusOnOk = false;
    int lineCount = 0;
    int visibleLines = 0;
    int firstLineAfterPageDown = 0;
    std::wstring noticesAfterTyping;
};

struct Driver {
    Ending ending = Ending::ClickOk;
    AboutView view;
    HWND handled = nullptr;
    int ticksSinceHandled = 0;
    // The system menu test: its keys, sent while the menu shows, and what they did.
    bool workMenu = false;
    bool menuKeysSent = false;
    int upFrom = -2;
    int menuTicks = 0;
};
Driver driver;

BOOL CALLBACK MatchCaption(HWND window, LPARAM lParam)
{
    auto* found = reinterpret_cast<HWND*>(lParam);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) && TextOf(window) == Caption) {
        *found = window;
        return FALSE;
    }
    return TRUE;
}

// The about dialog, while it shows.
HWND FindAboutDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), MatchCaption, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The popup menu, while one shows.
HWND FindMenuWindow()
{
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

void LookAt(HWND dialog, AboutView& view)
{
    view.seen = true;
    view.owner = GetWindow(dialog, GW_OWNER);
    view.name = TextOf(GetDlgItem(dialog, IDC_ABOUT_NAME));
    view.version = TextOf(GetDlgItem(dialog, IDC_ABOUT_VERSION));
    view.licence = TextOf(GetDlgItem(dialog, IDC_ABOUT_LICENSE));
    HWND notices = GetDlgItem(dialog, IDC_ABOUT_NOTICES);
    view.notices = TextOf(notices);
    view.noticesStyle = GetWindowLongW(notices, GWL_STYLE);
    view.focusOnOk = GetFocus() == GetDlgItem(dialog, IDOK);
    view.lineCount = int(SendMessageW(notices, EM_GETLINECOUNT, 0, 0));
    RECT box = {};
    SendMessageW(notices, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&box));
    TEXTMETRICW metrics = {};
    HDC dc = GetDC(notices);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(notices, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(notices, dc);
    view.visibleLines = metrics.tmHeight > 0 ? (box.bottom - box.top) / metrics.tmHeight : 0;
    SendMessageW(notices, WM_VSCROLL, SB_PAGEDOWN, 0);
    view.firstLineAfterPageDown = int(SendMessageW(notices, EM_GETFIRSTVISIBLELINE, 0, 0));
    // Typed into as the keyboard types: a read-only text keeps what it holds.
    SendMessageW(notices, WM_CHAR, L'x', 0);
    SendMessageW(notices, WM_KEYDOWN, VK_DELETE, 0);
    view.noticesAfterTyping = TextOf(notices);
}

void End(HWND dialog, Ending ending)
{
    switch (ending) {
    case Ending::ClickOk: {
        RECT button = {};
        GetWindowRect(GetDlgItem(dialog, IDOK), &button);
        ClickOnScreen((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        break;
    }
    case Ending::Enter:
        // The focus is on OK, where the dialog put it.
        PressKey(VK_RETURN, true);
        PressKey(VK_RETURN, false);
        break;
    case Ending::Escape:
        PressKey(VK_ESCAPE, true);
        PressKey(VK_ESCAPE, false);
        break;
    case Ending::CloseBox:
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

// The highlighted item of the menu a popup menu window shows; -1 for none.
int HighlightedItem(HWND menuWindow, int* count)
{
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    *count = menu ? GetMenuItemCount(menu) : 0;
    for (int position = 0; position < *count; ++position)
        if (GetMenuState(menu, UINT(position), MF_BYPOSITION) & MF_HILITE)
            return position;
    return -1;
}

// Inside the system menu's loop: Up until its last item is highlighted, then Enter,
// each key once the menu has shown what the one before did.
void WorkTheSystemMenu(HWND menuWindow)
{
    int count = 0;
    const int highlighted = HighlightedItem(menuWindow, &count);
    if (highlighted >= 0 && highlighted == count - 1) {
        driver.menuKeysSent = true;
        PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
    } else if (highlighted != driver.upFrom) {
        driver.upFrom = highlighted;
        PostMessageW(menuWindow, WM_KEYDOWN, VK_UP, 0);
    }
    if (++driver.menuTicks == 200) {
        ADD_FAILURE() << "the system menu never reached its last item";
        EndMenu();
    }
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (driver.workMenu && !driver.menuKeysSent) {
        if (HWND menuWindow = FindMenuWindow())
            WorkTheSystemMenu(menuWindow);
        return;
    }
    HWND dialog = FindAboutDialog();
    if (!dialog)
        return;
    if (WaitingToClose(dialog, driver.handled, driver.ticksSinceHandled))
        return;
    driver.handled = dialog;
    LookAt(dialog, driver.view);
    End(dialog, driver.ending);
}

// Runs RunAboutDialog over a hidden owner, closing it the given way.
AboutView ShowAboutDialog(Ending ending, HWND owner)
{
    driver = Driver{};
    driver.ending = ending;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, OnTick);
    RunAboutDialog(owner);
    KillTimer(nullptr, timer);
    return driver.view;
}

using AboutDialogTest = HiddenOwnerTest<Ending>;

TEST_P(AboutDialogTest, ShowsTheNameTheVersionTheLicenceAndTheNoticesAndCloses)
{
    const AboutView view = ShowAboutDialog(GetParam(), owner);
    ASSERT_TRUE(view.seen) << "the about dialog never showed";
    EXPECT_EQ(view.owner, owner);
    EXPECT_EQ(view.name, L"Quirewick");
    EXPECT_EQ(view.version, std::wstring(L"バージョン ") + QW_EXPECTED_VERSION);
    EXPECT_NE(view.licence.find(L"MIT"), std::wstring::npos) << view.licence;
    EXPECT_TRUE(view.focusOnOk) << "the dialog opens with the focus on OK";

    // The very texts the release zip carries, whole: the licence, then the notices.
    const std::wstring expected =
        ReadReleaseText(L"LICENSE.txt") + L"\r\n" + ReadReleaseText(L"THIRD-PARTY-NOTICES.txt");
    ASSERT_GT(expected.size(), 10000u) << "the release texts in " << QW_TEXTS_DIR;
    EXPECT_TRUE(view.notices == expected) << "the notices shown differ from the release's ("
                                          << view.notices.size() << " against " << expected.size()
                                          << " characters)";
    EXPECT_NE(view.notices.find(L"This software is based in part on the work of the Independent JPEG Group."),
              std::wstring::npos);

    EXPECT_TRUE(view.noticesStyle & ES_MULTILINE);
    EXPECT_TRUE(view.noticesStyle & ES_READONLY);
    EXPECT_TRUE(view.noticesStyle & WS_VSCROLL);
    EXPECT_TRUE(view.noticesAfterTyping == view.notices) << "typing changed the read-only text";
    EXPECT_GT(view.visibleLines, 5);
    EXPECT_GT(view.lineCount, 10 * view.visibleLines) << "the text is longer than its box";
    EXPECT_GT(view.firstLineAfterPageDown, 0) << "Page Down scrolls the text";
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
}

std::string EndingName(const testing::TestParamInfo<Ending>& info)
{
    static const char* const names[] = {"ClickOk", "Enter", "Escape", "CloseBox"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Endings, AboutDialogTest,
                         testing::Values(Ending::ClickOk, Ending::Enter, Ending::Escape,
                                         Ending::CloseBox),
                         EndingName);

TEST(MainWindowSystemMenu, EndsWithTheAboutItemWhichOpensTheDialog)
{
    HWND dialog = OpenMainDialog();
    ASSERT_NE(dialog, nullptr);
    HMENU menu = GetSystemMenu(dialog, FALSE);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 3);
    const MenuItemView about = MenuItemAt(menu, count - 1);
    EXPECT_EQ(about.text, L"バージョン情報...");
    EXPECT_EQ(about.id, UINT(CMD_ABOUT));
    EXPECT_FALSE(about.greyed);
    EXPECT_TRUE(MenuItemAt(menu, count - 2).separator) << "a separator before it";
    // The system's own items stay, Close among them.
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), UINT(-1));

    // Alt+Space: the menu opens; Up and Enter choose its last item.
    driver = Driver{};
    driver.ending = Ending::Enter;
    driver.workMenu = true;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, OnTick);
    PostMessageW(dialog, WM_SYSCOMMAND, SC_KEYMENU, L' ');
    const DWORD start = GetTickCount();
    while (!(driver.view.seen && !FindAboutDialog()) && GetTickCount() - start < 20000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        PumpMessages();
    }
    KillTimer(nullptr, timer);
    EXPECT_TRUE(driver.menuKeysSent) << "the system menu never showed";
    ASSERT_TRUE(driver.view.seen) << "choosing バージョン情報... opened no dialog";
    EXPECT_EQ(driver.view.owner, dialog) << "the main window owns the dialog";
    EXPECT_EQ(driver.view.version, std::wstring(L"バージョン ") + QW_EXPECTED_VERSION);
    EXPECT_FALSE(FindAboutDialog()) << "Enter closed it";
    EXPECT_TRUE(IsWindow(dialog) && IsWindowEnabled(dialog)) << "the main window goes on";
    CloseMainDialog(dialog);
}

}  // namespace
