// The settings dialog, opened for real and worked from inside its own modal loop the
// way a person would: clicks on the boxes, typing into the quality box, OK, Cancel or
// the close box. A thread timer set by the test fires inside that loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/common/test_state.h"
#include "resources/resource.h"
#include "tests/common/page_flags.h"
#include "tests/common/test_windows.h"
#include "app/settings_dialog.h"

namespace {

// FindSettingsDialog recognises the dialog by this title, so it must equal the caption in the
// template. If they differ, the timer does not find the dialog and nothing closes it.
constexpr wchar_t DialogTitle[] = L"Quirewick設定";

// The seven boxes in the order the expectation strings below list them.
constexpr int Boxes[] = {IDC_IMAGE_SIZE, IDC_LANDSCAPE,
                         IDC_MARGIN,     IDC_ALIGN_TOP,
                         IDC_NO_ENLARGE, IDC_PAGE_FROM_RESOLUTION,
                         IDC_LOSSLESS};

enum class Action { Click, Type };
// One thing done to a control. The text is used by Type and stays null for Click.
struct Step {
    Action action;
    int id;
    const wchar_t* text = nullptr;
};

// OkRefused: OK, which must leave the dialog open with the quality's range shown,
// then Cancel.
enum class Ending { Ok, Cancel, CloseBox, OkRefused };

// One run of the dialog: the settings it opens with, what is done to it, what it must show, how it
// is closed and what must be stored afterwards.
struct DialogCase {
    const char* name;
    // Left as {}, this is the default Settings. The refused cases that do so expect no flags and
    // quality 90 afterwards, so a changed default has to be carried over to them.
    Settings before;
    std::vector<Step> steps;
    // After the steps, in the order of Boxes: '1' checked / enabled, '0' not.
    // Null skips that look.
    const char* marks;
    // For example, 1111101 means that all boxes are enabled but the sixth,
    // IDC_PAGE_FROM_RESOLUTION; 1000011 leaves the image-size, resolution and lossless boxes
    // enabled.
    const char* enabled;
    // The exact text of the box, with its blanks: 90 is shown as " 90", while typed text reads
    // back as it was typed.
    const wchar_t* qualityText;
    Ending ending;
    // For Cancel, the close box and a refused OK this equals the settings before.
    Settings after;
};

// The test framework finds this by the argument's type, so it must stay in the same namespace as
// DialogCase. A failure then shows the case's name and not its raw bytes.
void PrintTo(const DialogCase& dialogCase, std::ostream* out)
{
    *out << dialogCase.name;
}

// Turns the settings into one string, so that a failed comparison shows all these fields side by
// side. A new field in Settings goes unchecked by the tests until it is added here.
std::string Describe(const Settings& s)
{
    return "imageSizePage " + std::to_string(s.imageSizePage) + " landscape " +
           std::to_string(s.landscape) + " margin " + std::to_string(s.margin) + " alignTop " +
           std::to_string(s.alignTop) + " noEnlarge " + std::to_string(s.noEnlarge) +
           " quality " + std::to_string(s.quality) + " lossless " + std::to_string(s.lossless) +
           " pageFromResolution " + std::to_string(s.pageFromResolution);
}

// What the dialog showed just before it was closed.
struct DialogView {
    std::string marks;
    std::string enabled;
    std::wstring qualityText;
    bool seen = false;
    bool stayedOpen = false;   // after OkRefused's OK
    bool rangeShown = false;   // a balloon tip or a message box with the range
};

// What the test and the timer callback share. A timer callback gets no pointer of the caller's, so
// this has to be reachable as a global.
struct Driver {
    const DialogCase* current = nullptr;
    DialogView view;
    // The dialog whose steps have been started, so that later ticks do not run them again.
    HWND handled = nullptr;
    HWND owner = nullptr;
    int ticksSinceHandled = 0;
    // Set while the steps and the ending run. They can open a message box with its own loop, in
    // which the timer fires again.
    bool busy = false;
};
Driver driver;

// Compared with the message box's text as a whole, so it must match the program's wording exactly.
constexpr wchar_t RangeText[] = L"0から100までの整数を入力してください。";

// A visible window of this thread with the given class (and title, when given).
struct WindowQuery {
    const wchar_t* className;
    const wchar_t* title;
    HWND found;
};

// Called for each top-level window of the thread; returning FALSE ends the search at the first
// match. Class names are compared without regard to case, titles exactly.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam)
{
    auto* query = reinterpret_cast<WindowQuery*>(lParam);
    wchar_t className[64] = {};
    wchar_t title[64] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 64);
    // A hidden window does not count, which matters for tooltips: such a window may exist without
    // a balloon being shown.
    if (_wcsicmp(className, query->className) == 0 && IsWindowVisible(window) &&
        (!query->title || wcscmp(title, query->title) == 0)) {
        query->found = window;
        return FALSE;
    }
    return TRUE;
}

// Returns null when no window matches. A null title accepts any title.
HWND FindThreadWindow(const wchar_t* className, const wchar_t* title = nullptr)
{
    WindowQuery query = {className, title, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// Without balloon tips in the edit control (before version 6 of the common controls,
// and in Wine's) the range comes in a message box; it is read and closed from inside
// its own loop.
bool CloseRangeMessageBox()
{
    // Message boxes and dialogs share the class #32770. The exact title tells them apart, as the
    // settings dialog's title goes on after the program's name.
    HWND box = FindThreadWindow(L"#32770", L"Quirewick");
    if (!box)
        return false;
    wchar_t text[128] = {};
    // 0xFFFF is the id of the static control that holds a message box's text.
    GetDlgItemTextW(box, 0xFFFF, text, 128);
    if (wcscmp(text, RangeText) == 0)
        driver.view.rangeShown = true;
    // The box is closed whatever it says. With another text rangeShown stays false, and the case
    // fails instead of hanging in the box's loop.
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
}

BOOL CALLBACK FindSettingsDialog(HWND window, LPARAM result)
{
    wchar_t className[16] = {};
    wchar_t title[64] = {};
    GetClassNameW(window, className, 16);
    GetWindowTextW(window, title, 64);
    if (wcscmp(className, L"#32770") == 0 && wcscmp(title, DialogTitle) == 0 &&
        IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

// Messages are sent, not posted, so each step has been dealt with before the next one starts.
void Perform(HWND dialog, const Step& step)
{
    HWND control = GetDlgItem(dialog, step.id);
    switch (step.action) {
    case Action::Click:
        SendMessageW(control, BM_CLICK, 0, 0);
        break;
    case Action::Type:
        // Replaces the whole content, so what the box held before does not mix with the typed
        // text.
        SetWindowTextW(control, step.text);
        break;
    }
}

// Appends one character per box, so both strings must be empty beforehand; the test's fresh Driver
// sees to that. Marks are read from disabled boxes as well, because those have to keep theirs.
void LookAt(HWND dialog, DialogView& view)
{
    for (int id : Boxes) {
        view.marks += SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
        view.enabled += IsWindowEnabled(GetDlgItem(dialog, id)) ? '1' : '0';
    }
    wchar_t text[128] = {};
    GetDlgItemTextW(dialog, IDC_QUALITY, text, 128);
    view.qualityText = text;
    view.seen = true;
}

void End(HWND dialog, Ending ending)
{
    switch (ending) {
    case Ending::Ok:
        SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
        break;
    case Ending::Cancel:
        SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
        break;
    case Ending::CloseBox:
        // The command that a click on the close box sends.
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Ending::OkRefused: {
        // If the range comes in a message box, this call does not return until OnTick has closed
        // that box from inside its loop.
        SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
        // Everything here is looked at before Cancel is clicked, which takes the dialog away and
        // with it the balloon and the focus.
        driver.view.stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        if (FindThreadWindow(L"tooltips_class32"))
            driver.view.rangeShown = true;
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_QUALITY)) << "the quality box has the focus";
        SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
        break;
    }
    }
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    // This comes before the busy check, since the box opens while End is still running and busy is
    // set. With the two swapped, the box would not be closed and the test would hang.
    if (CloseRangeMessageBox())
        return;
    if (driver.busy)
        return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindSettingsDialog, reinterpret_cast<LPARAM>(&dialog));
    // The dialog is not up yet; the next tick looks again.
    if (!dialog)
        return;
    // At 30 ms a tick, 100 ticks give the dialog about three seconds to go away. The equality
    // makes the failure appear once, and EndDialog then lets RunSettingsDialog return.
    if (dialog == driver.handled) {
        // The ending did not end it: fail rather than hang.
        if (++driver.ticksSinceHandled == 100) {
            ADD_FAILURE() << "the dialog stayed open after its ending";
            EndDialog(dialog, IDABORT);
        }
        return;
    }
    driver.busy = true;
    // Noted before the first step, so that a dialog is worked through once even if a step leaves
    // it open.
    driver.handled = dialog;
    // The window given to RunSettingsDialog must be the dialog's owner.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), driver.owner);
    for (const Step& step : driver.current->steps)
        Perform(dialog, step);
    // The look has to come before the ending, after which the controls may be gone.
    LookAt(dialog, driver.view);
    End(dialog, driver.current->ending);
    driver.busy = false;
}

// Gives each case a hidden owner window of its own. If it cannot be created, the assertion in
// SetUp keeps the test body from running.
class SettingsDialogTest : public testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override
    {
        owner = CreateHiddenOwner(L"SettingsDialogTestOwner");
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override { DestroyWindow(owner); }

    HWND owner = nullptr;
};

TEST_P(SettingsDialogTest, ShowsAndStoresTheSettings)
{
    const DialogCase& current = GetParam();
    testState.settings = current.before;
    // A fresh driver clears the last case's strings, flags and handled window.
    driver = Driver{};
    driver.current = &current;
    driver.owner = owner;

    // Started before the dialog, because RunSettingsDialog does not return until it is closed.
    // With no window given, the system picks the timer's id, and KillTimer needs that returned
    // value.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, OnTick);
    RunSettingsDialog(owner, testState.settings);
    KillTimer(nullptr, timer);

    // Without a look at the dialog the comparisons below would have nothing to compare.
    ASSERT_TRUE(driver.view.seen) << "the settings dialog never showed";
    if (current.marks) {
        EXPECT_EQ(driver.view.marks, current.marks) << "check marks";
    }
    if (current.enabled) {
        EXPECT_EQ(driver.view.enabled, current.enabled) << "enabled boxes";
    }
    if (current.qualityText) {
        EXPECT_EQ(driver.view.qualityText, current.qualityText);
    }
    if (current.ending == Ending::OkRefused) {
        EXPECT_TRUE(driver.view.stayedOpen) << "OK left the dialog open";
        EXPECT_TRUE(driver.view.rangeShown) << "the range was shown";
    }
    // The stored settings are compared for every ending, so a Cancel or a refused OK that changed
    // a field is caught.
    EXPECT_EQ(Describe(testState.settings), Describe(current.after));
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
}

// In ClearingImageSizeEnablesFourWithTheirMarks the boxes open as 1110100. Clicking the first
// clears its mark, giving 0110100, and enabling changes from 1000011 to 1111101. The huge quality,
// 4294967346, is 2^32 + 50: cut to 32 bits it would be 50 and pass as valid, so the case demands a
// refusal.
const DialogCase Cases[] = {
    {"LandscapeOpensCheckedAndEnabled", PageFlags({&Settings::landscape}, 90), {},
     "0100000", "1111101", L" 90", Ending::Ok, PageFlags({&Settings::landscape}, 90)},
    // The flags keep their marks while the page takes the image's size, and OK keeps them.
    {"ImageSizeOpensFourDisabledWithTheirMarks", PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::alignTop}, 90), {},
     "1101000", "1000011", L" 90", Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::alignTop}, 90)},
    {"ClearingImageSizeEnablesFourWithTheirMarks", PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::margin, &Settings::noEnlarge}, 90),
     {{Action::Click, IDC_IMAGE_SIZE}},
     "0110100", "1111101", nullptr, Ending::Ok, PageFlags({&Settings::landscape, &Settings::margin, &Settings::noEnlarge}, 90)},
    {"DisabledMarginKeepsItsMark", PageFlags({}, 90),
     {{Action::Click, IDC_MARGIN}, {Action::Click, IDC_IMAGE_SIZE}},
     "1010000", "1000011", nullptr, Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::margin}, 90)},
    {"AllFourStoredWhenEnabled", PageFlags({}, 90),
     {{Action::Click, IDC_LANDSCAPE}, {Action::Click, IDC_MARGIN}, {Action::Click, IDC_ALIGN_TOP},
      {Action::Click, IDC_NO_ENLARGE}},
     "0111100", "1111101", nullptr, Ending::Ok, PageFlags({&Settings::landscape, &Settings::margin, &Settings::alignTop, &Settings::noEnlarge}, 90)},
    {"CancelKeepsSettings", PageFlags({&Settings::landscape, &Settings::alignTop}, 70),
     {{Action::Click, IDC_MARGIN}, {Action::Click, IDC_IMAGE_SIZE}, {Action::Type, IDC_QUALITY, L"20"}},
     "1111000", "1000011", L"20", Ending::Cancel, PageFlags({&Settings::landscape, &Settings::alignTop}, 70)},
    {"CloseBoxKeepsSettings", PageFlags({&Settings::imageSizePage, &Settings::margin, &Settings::noEnlarge}, 55),
     {{Action::Click, IDC_IMAGE_SIZE}, {Action::Click, IDC_LANDSCAPE}, {Action::Type, IDC_QUALITY, L"20"}},
     "0110100", "1111101", L"20", Ending::CloseBox, PageFlags({&Settings::imageSizePage, &Settings::margin, &Settings::noEnlarge}, 55)},
    // The resolution box goes with the image-size page, the other way round from the
    // four; disabled, it keeps its mark and OK keeps it.
    {"ResolutionOpensEnabledWithImageSize", PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution, &Settings::lossless}, 90), {},
     "1000011", "1000011", L" 90", Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution, &Settings::lossless}, 90)},
    {"ResolutionOpensDisabledWithoutImageSize", PageFlags({&Settings::pageFromResolution}, 90), {},
     "0000010", "1111101", L" 90", Ending::Ok, PageFlags({&Settings::pageFromResolution}, 90)},
    {"CheckingImageSizeEnablesResolution", PageFlags({}, 90),
     {{Action::Click, IDC_IMAGE_SIZE}, {Action::Click, IDC_PAGE_FROM_RESOLUTION}},
     "1000010", "1000011", nullptr, Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution}, 90)},
    {"ClearingImageSizeDisablesResolutionWithItsMark", PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution}, 90),
     {{Action::Click, IDC_IMAGE_SIZE}},
     "0000010", "1111101", nullptr, Ending::Ok, PageFlags({&Settings::pageFromResolution}, 90)},
    // Lossless applies to either page.
    {"LosslessCheckedWithImageSize", PageFlags({&Settings::imageSizePage}, 90),
     {{Action::Click, IDC_LOSSLESS}},
     "1000001", "1000011", nullptr, Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::lossless}, 90)},
    {"LosslessClearedWithoutImageSize", PageFlags({&Settings::lossless}, 75),
     {{Action::Click, IDC_LOSSLESS}},
     "0000000", "1111101", nullptr, Ending::Ok, PageFlags({}, 75)},
    {"CancelKeepsLosslessAndResolution", PageFlags({&Settings::lossless}, 90),
     {{Action::Click, IDC_LOSSLESS}, {Action::Click, IDC_IMAGE_SIZE}, {Action::Click, IDC_PAGE_FROM_RESOLUTION}},
     "1000010", "1000011", nullptr, Ending::Cancel, PageFlags({&Settings::lossless}, 90)},
    // A whole number from 0 to 100, blanks around it allowed.
    {"Quality75", {}, {{Action::Type, IDC_QUALITY, L"75"}}, nullptr, nullptr, nullptr, Ending::Ok,
     PageFlags({}, 75)},
    {"QualityWithBlanks", {}, {{Action::Type, IDC_QUALITY, L"  42 "}}, nullptr, nullptr, nullptr,
     Ending::Ok, PageFlags({}, 42)},
    {"Quality0", {}, {{Action::Type, IDC_QUALITY, L"0"}}, nullptr, nullptr, nullptr, Ending::Ok,
     PageFlags({}, 0)},
    {"Quality100", {}, {{Action::Type, IDC_QUALITY, L"100"}}, nullptr, nullptr, nullptr,
     Ending::Ok, PageFlags({}, 100)},
    // Anything else stores nothing, the boxes included, and the dialog stays open.
    {"Quality80abcRefused", PageFlags({&Settings::landscape}, 90),
     {{Action::Click, IDC_MARGIN}, {Action::Type, IDC_QUALITY, L"80abc"}}, nullptr, nullptr,
     nullptr, Ending::OkRefused, PageFlags({&Settings::landscape}, 90)},
    {"QualityRefusedStoresNeitherNewBox", {},
     {{Action::Click, IDC_LOSSLESS}, {Action::Click, IDC_IMAGE_SIZE}, {Action::Click, IDC_PAGE_FROM_RESOLUTION},
      {Action::Type, IDC_QUALITY, L"abc"}}, nullptr, nullptr, nullptr, Ending::OkRefused, PageFlags({}, 90)},
    {"QualityEmptyRefused", {}, {{Action::Type, IDC_QUALITY, L""}}, nullptr, nullptr, nullptr,
     Ending::OkRefused, PageFlags({}, 90)},
    {"QualityAbcRefused", {}, {{Action::Type, IDC_QUALITY, L"abc"}}, nullptr, nullptr, nullptr,
     Ending::OkRefused, PageFlags({}, 90)},
    {"Quality101Refused", {}, {{Action::Type, IDC_QUALITY, L"101"}}, nullptr, nullptr, nullptr,
     Ending::OkRefused, PageFlags({}, 90)},
    {"QualityMinus5Refused", {}, {{Action::Type, IDC_QUALITY, L"-5"}}, nullptr, nullptr, nullptr,
     Ending::OkRefused, PageFlags({}, 90)},
    {"QualityFractionRefused", {}, {{Action::Type, IDC_QUALITY, L"12.5"}}, nullptr, nullptr,
     nullptr, Ending::OkRefused, PageFlags({}, 90)},
    // Would wrap to a small number in 32 bits.
    {"QualityHugeRefused", {}, {{Action::Type, IDC_QUALITY, L"4294967346"}}, nullptr, nullptr,
     nullptr, Ending::OkRefused, PageFlags({}, 90)},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsDialogTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                             // The case's name becomes the end of the test's name, so it must be
                             // unique and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
