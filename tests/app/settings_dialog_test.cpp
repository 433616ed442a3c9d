// The settings dialog, opened for real and worked from inside its own modal loop the
// way a person would: clicks on the boxes, choices in the lists, typing into the
// quality box, OK, Cancel or the close box. A thread timer set by the test fires
// inside that loop.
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

// Each case puts its starting settings in place, opens the dialog and later compares what it
// showed and what was stored. RunSettingsDialog does not return until the dialog closes, so the
// work in between is done by OnTick, a timer callback dispatched from the dialog's own message
// loop. OnTick finds the dialog, performs the case's steps, records the controls' state and then
// ends the dialog. The global driver carries the case into the callback and the recorded view back
// out, so it must be reset before each run.
constexpr wchar_t DialogTitle[] = L"Quirewick設定";

// The ten boxes in the order the expectation strings below list them.
constexpr int Boxes[] = {IDC_IMAGE_SIZE,    IDC_LANDSCAPE,
                         IDC_MARGIN,        IDC_ALIGN_TOP,
                         IDC_NO_ENLARGE,    IDC_PAGE_FROM_RESOLUTION,
                         IDC_LOSSLESS,      IDC_RIGHT_TO_LEFT,
                         IDC_SPREAD,        IDC_OUTLINE_BY_FOLDER};
// The two lists, in the order the expectation strings list them.
constexpr int Lists[] = {IDC_PAPER, IDC_MAX_DPI};

// Choose: the list's item of that text, as a person picks it.
enum class Action { Click, Type, Choose };
// One thing done to one control. The id names the control within the dialog, and Perform decides
// from the action how the text is used.
struct Step {
    Action action;
    int id;
    // Null for Click, which never reads it. Type and Choose need a string here.
    const wchar_t* text = nullptr;
};

// OkRefused: OK, which must leave the dialog open with the quality's range shown,
// then Cancel.
enum class Ending { Ok, Cancel, CloseBox, OkRefused };

// The cases fill this by position, so a field inserted in the middle shifts every row. The last
// two fields have defaults and may be left off. A case that gives {} as its starting settings
// relies on the defaults of Settings: the refused ones expect PageFlags({}, 90) afterwards.
struct DialogCase {
    std::string name;
    Settings before;
    std::vector<Step> steps;
    // After the steps, in the order of Boxes: '1' checked / enabled, '0' not.
    // Null skips that look.
    const char* marks;
    // For example "1000011111" means the image-size box is enabled, the next four are disabled,
    // and the resolution box and the four after it are enabled.
    const char* enabled;
    // Compared character for character, so the leading blank in L" 90" counts: the box opens on 90
    // with that blank.
    const wchar_t* qualityText;
    Ending ending;
    Settings after;
    // The lists' chosen items, "paper|resolution" ("-" for none), and whether the
    // paper's label, the paper's list and the resolution's list are enabled.
    const wchar_t* choices = nullptr;
    // Three digits: "001" is a disabled label and paper list beside an enabled resolution list.
    const char* listsEnabled = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DialogCase. Without it a failure would print the bytes of the whole case.
void PrintTo(const DialogCase& dialogCase, std::ostream* out)
{
    *out << dialogCase.name;
}

// Turns the settings into one line of named values, so a single comparison covers them and a
// failure shows which one differs. A setting left out here is not compared at all.
std::string Describe(const Settings& s)
{
    // std::to_string has no overload for bool; a flag is promoted to int and reads 0 or 1.
    return "imageSizePage " + std::to_string(s.imageSizePage) + " landscape " +
           std::to_string(s.landscape) + " margin " + std::to_string(s.margin) + " alignTop " +
           std::to_string(s.alignTop) + " noEnlarge " + std::to_string(s.noEnlarge) +
           " quality " + std::to_string(s.quality) + " lossless " + std::to_string(s.lossless) +
           " pageFromResolution " + std::to_string(s.pageFromResolution) + " paper " +
           std::to_string(int(s.paper)) + " maxDpi " + std::to_string(s.maxDpi) +
           " rightToLeft " + std::to_string(s.rightToLeft) + " spread " +
           std::to_string(s.spread) + " outlineByFolder " + std::to_string(s.outlineByFolder);
}

// The same settings with one flag off.
Settings Off(Settings settings, bool Settings::*flag)
{
    // Needed for outlineByFolder, which PageFlags leaves on without being asked: the last mark is
    // '1' in the cases that do not click that box.
    settings.*flag = false;
    return settings;
}

// Settings with the paper and the resolution limit chosen.
Settings WithChoices(Settings settings, PaperSize paper, int maxDpi)
{
    settings.paper = paper;
    // 0 belongs to the item 元のまま; the other items store the number in their text, such as 200 for
    // "200 dpi".
    settings.maxDpi = maxDpi;
    return settings;
}

// What the dialog showed just before it was closed.
struct DialogView {
    // The strings here are built by appending, so a view can be filled only once and has to start
    // empty.
    std::string marks;
    std::string enabled;
    std::wstring qualityText;
    std::wstring choices;
    std::string listsEnabled;
    std::wstring items;        // every item of both lists, "A3,A4,...|..."
    // Set last by LookAt. While it is false the other fields say nothing about the dialog.
    bool seen = false;
    bool stayedOpen = false;   // after OkRefused's OK
    bool rangeShown = false;   // a balloon tip or a message box with the range
};

// A timer callback gets no pointer to data of the test's own, so what it needs is kept here. The
// callback runs on the test's thread, inside the message loop, so no locking is needed.
struct Driver {
    // Borrowed from the running test's parameter, which outlives the dialog.
    const DialogCase* current = nullptr;
    DialogView view;
    // The dialog whose steps have already been started. Later ticks compare with it, so that the
    // steps are not performed twice.
    HWND handled = nullptr;
    HWND owner = nullptr;
    // Counts ticks that still find the handled dialog visible. At 30 ms a tick, the limit of 100
    // is about three seconds.
    int ticksSinceHandled = 0;
    // True while the steps, the look and the ending run. A message box opened by one of them has
    // its own loop, which dispatches further ticks before the first one has returned.
    bool busy = false;
};
Driver driver;

constexpr wchar_t RangeText[] = L"0から100までの整数を入力してください。";

// A visible window of this thread with the given class (and title, when given).
struct WindowQuery {
    const wchar_t* className;
    // Null accepts any title.
    const wchar_t* title;
    // Stays null when no window matches.
    HWND found;
};

// Called once for each top-level window of the thread. Returning FALSE stops the enumeration, so
// the first match is the one kept.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam)
{
    // The query lives on FindThreadWindow's stack, which is fine because the enumeration finishes
    // before that function returns.
    auto* query = reinterpret_cast<WindowQuery*>(lParam);
    wchar_t className[64] = {};
    wchar_t title[64] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 64);
    // The class name is compared without regard to case, as Windows itself treats class names; the
    // title must match exactly.
    if (_wcsicmp(className, query->className) == 0 && IsWindowVisible(window) &&
        (!query->title || wcscmp(title, query->title) == 0)) {
        query->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindThreadWindow(const wchar_t* className, const wchar_t* title = nullptr)
{
    WindowQuery query = {className, title, nullptr};
    // Looking only at this thread's windows keeps dialogs of other programs, which share the class
    // #32770, out of the search.
    EnumThreadWindows(GetCurrentThreadId(), MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// Without balloon tips in the edit control (before version 6 of the common controls,
// and in Wine's) the range comes in a message box; it is read and closed from inside
// its own loop.
bool CloseRangeMessageBox()
{
    // Message boxes and dialogs share the class #32770, so the title decides. It is compared
    // whole: L"Quirewick" does not match the settings dialog's L"Quirewick設定".
    HWND box = FindThreadWindow(L"#32770", L"Quirewick");
    if (!box)
        return false;
    wchar_t text[128] = {};
    // 0xFFFF is the id a message box gives its text control.
    GetDlgItemTextW(box, 0xFFFF, text, 128);
    // A box with other text is closed all the same but does not count, so the case goes on and
    // fails on rangeShown instead of hanging.
    if (wcscmp(text, RangeText) == 0)
        driver.view.rangeShown = true;
    // Ends the box's loop as its OK button would. The click on the dialog's OK that opened the box
    // can then return to End.
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
}

// Writes the handle through result and stops at the first match; the caller's handle stays null
// when there is none.
BOOL CALLBACK FindSettingsDialog(HWND window, LPARAM result)
{
    wchar_t className[16] = {};
    wchar_t title[64] = {};
    GetClassNameW(window, className, 16);
    GetWindowTextW(window, title, 64);
    // Visibility matters: a tick that arrives before the dialog is shown finds nothing, and the
    // next one tries again.
    if (wcscmp(className, L"#32770") == 0 && wcscmp(title, DialogTitle) == 0 &&
        IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

// Performs one step by sending messages, so the dialog has finished handling it before the next
// step begins. It returns void because ASSERT_NE needs a void function.
void Perform(HWND dialog, const Step& step)
{
    HWND control = GetDlgItem(dialog, step.id);
    switch (step.action) {
    case Action::Click:
        // The button notifies the dialog as for a real click, so an auto check box flips its mark
        // and the dialog's own handler runs.
        SendMessageW(control, BM_CLICK, 0, 0);
        break;
    case Action::Type:
        // Replaces the whole text; nothing of the old number remains.
        SetWindowTextW(control, step.text);
        break;
    case Action::Choose: {
        // Searches from the first item for one that equals the whole text, so the cases depend on
        // the item's text and not on its position.
        const LRESULT index = SendMessageW(control, CB_FINDSTRINGEXACT, WPARAM(-1),
                                           reinterpret_cast<LPARAM>(step.text));
        // On failure this leaves Perform only. OnTick carries on with the remaining steps and
        // still ends the dialog.
        ASSERT_NE(index, CB_ERR) << "no item " << testing::PrintToString(std::wstring(step.text));
        SendMessageW(control, CB_SETCURSEL, WPARAM(index), 0);
        // CB_SETCURSEL sends no notification, so the dialog would not hear of the choice. This
        // sends the one a person's pick would cause.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(step.id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(control));
        break;
    }
    }
}

// Gives "-" for no selection, which arrives as the negative CB_ERR, and for text that does not
// fit.
std::wstring ItemText(HWND list, LRESULT index)
{
    wchar_t text[64] = {};
    // CB_GETLBTEXT takes no buffer size, so the length has to be checked first: 63 characters and
    // the terminator just fit in 64.
    if (index < 0 || SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(index), 0) >= 64)
        return L"-";
    SendMessageW(list, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
    return text;
}

void LookAtLists(HWND dialog, DialogView& view)
{
    HWND paper = GetDlgItem(dialog, IDC_PAPER);
    // The label is found as the window just before the paper list, which follows the order of the
    // template. A control put between them would be read in the label's place.
    for (HWND control : {GetWindow(paper, GW_HWNDPREV), paper, GetDlgItem(dialog, IDC_MAX_DPI)})
        view.listsEnabled += IsWindowEnabled(control) ? '1' : '0';
    for (int id : Lists) {
        HWND list = GetDlgItem(dialog, id);
        // Nothing before the first list and a bar before the second, giving for example "B5|200
        // dpi".
        const wchar_t* separator = id == Lists[0] ? L"" : L"|";
        view.choices += separator + ItemText(list, SendMessageW(list, CB_GETCURSEL, 0, 0));
        view.items += separator;
        const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
        // An item's place is part of the result, so a reordered list fails the comparison just as
        // a missing item does.
        for (LRESULT index = 0; index < count; ++index)
            view.items += (index ? L"," : L"") + ItemText(list, index);
    }
}

// Records everything while the dialog is still open; after the ending the controls can no longer
// be asked.
void LookAt(HWND dialog, DialogView& view)
{
    for (int id : Boxes) {
        // The mark is read whether or not the box is enabled, which lets a case check that a
        // disabled box keeps it.
        view.marks += SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
        view.enabled += IsWindowEnabled(GetDlgItem(dialog, id)) ? '1' : '0';
    }
    wchar_t text[128] = {};
    GetDlgItemTextW(dialog, IDC_QUALITY, text, 128);
    view.qualityText = text;
    LookAtLists(dialog, view);
    view.seen = true;
}

void End(HWND dialog, Ending ending)
{
    switch (ending) {
    case Ending::Ok:
        // The click is handled before this returns, but the modal loop ends only after OnTick has
        // returned to it.
        SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
        break;
    case Ending::Cancel:
        SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
        break;
    case Ending::CloseBox:
        // Takes the route of the title bar's close box, not that of the Cancel button.
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Ending::OkRefused: {
        // If the range comes in a message box, this call does not return until a nested tick has
        // closed the box. rangeShown is then already set.
        SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
        // This, the tooltip and the focus are looked at before Cancel, which would take all three
        // away.
        driver.view.stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        // The tooltip counts by being visible; its text is not read.
        if (FindThreadWindow(L"tooltips_class32"))
            driver.view.rangeShown = true;
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_QUALITY)) << "the quality box has the focus";
        // The dialog is still open after the refused OK, so it has to be closed for
        // RunSettingsDialog to return.
        SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
        break;
    }
    }
}

// Runs every 30 ms in whichever message loop is active, the dialog's or a message box's. Most of
// its checks decide whether this tick has anything to do; one tick per case performs the steps.
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    // Has to come before the busy check. The box opens while an outer tick is busy waiting on the
    // click on OK, and only a nested tick can close it; in the other order both would wait
    // forever.
    if (CloseRangeMessageBox())
        return;
    if (driver.busy)
        return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindSettingsDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;
    // The ending has been sent. Ticks may still find the dialog while its loop unwinds, and they
    // must not start the steps again.
    if (dialog == driver.handled) {
        // The ending did not end it: fail rather than hang.
        if (++driver.ticksSinceHandled == 100) {
            ADD_FAILURE() << "the dialog stayed open after its ending";
            // Lets RunSettingsDialog return, so one stuck case fails and the rest of the tests
            // still run.
            EndDialog(dialog, IDABORT);
        }
        return;
    }
    // Both marks are set before the first step, since any step may dispatch another tick.
    driver.busy = true;
    driver.handled = dialog;
    // The dialog must belong to the window passed to RunSettingsDialog.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), driver.owner);
    for (const Step& step : driver.current->steps)
        Perform(dialog, step);
    // After the steps and before the ending, so the view shows their effect.
    LookAt(dialog, driver.view);
    End(dialog, driver.current->ending);
    driver.busy = false;
}

// Gives each case its own hidden window to own the dialog, made before the run and destroyed after
// it.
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
    // A fresh driver each time: the view's strings are appended to, and a window handle left from
    // an earlier case could equal the new dialog's.
    driver = Driver{};
    driver.current = &current;
    driver.owner = owner;

    // With no window given, the system picks the timer's id and ignores the 0 passed. The returned
    // id is the one KillTimer needs.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, OnTick);
    // Blocks until OnTick has ended the dialog.
    RunSettingsDialog(owner, testState.settings);
    KillTimer(nullptr, timer);

    // Stops here if nothing was recorded, since the comparisons below would only report empty
    // strings.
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
    if (current.choices) {
        EXPECT_EQ(driver.view.choices, current.choices) << "chosen items";
    }
    if (current.listsEnabled) {
        EXPECT_EQ(driver.view.listsEnabled, current.listsEnabled) << "enabled lists";
    }
    // Both lists offer the items, in its order, every time.
    EXPECT_EQ(driver.view.items, L"A3,A4,A5,B4,B5,はがき,L判,2L判,Letter,Legal|"
                                 L"元のまま,300 dpi,200 dpi,150 dpi,100 dpi");
    // Only this ending sets stayedOpen and looks for the range.
    if (current.ending == Ending::OkRefused) {
        EXPECT_TRUE(driver.view.stayedOpen) << "OK left the dialog open";
        EXPECT_TRUE(driver.view.rangeShown) << "the range was shown";
    }
    // Checked for every ending. Cancel, the close box and a refused OK expect the settings they
    // started with.
    EXPECT_EQ(Describe(testState.settings), Describe(current.after));
    // A modal dialog disables its owner while it is open, and an owner left disabled would no
    // longer take input.
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
}

// To read a row, take CancelKeepsSettings. It opens with landscape and alignTop, "0101000001"; the
// clicks on margin and image size turn that into "1111000001", and image size disables four boxes
// and enables the resolution box, "1000011111". Cancel then leaves the quality at 70 though the
// box says 20. In QualityHugeRefused, 4294967346 is 2^32 + 50, so a wrapped value would pass as
// 50.
const DialogCase Cases[] = {
    {"LandscapeOpensCheckedAndEnabled", PageFlags({&Settings::landscape}, 90), {},
     "0100000001", "1111101111", L" 90", Ending::Ok, PageFlags({&Settings::landscape}, 90)},
    // The flags keep their marks while the page takes the image's size, and OK keeps them.
    {"ImageSizeOpensFourDisabledWithTheirMarks", PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::alignTop}, 90), {},
     "1101000001", "1000011111", L" 90", Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::alignTop}, 90)},
    {"ClearingImageSizeEnablesFourWithTheirMarks", PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::margin, &Settings::noEnlarge}, 90),
     {{Action::Click, IDC_IMAGE_SIZE}},
     "0110100001", "1111101111", nullptr, Ending::Ok, PageFlags({&Settings::landscape, &Settings::margin, &Settings::noEnlarge}, 90)},
    {"DisabledMarginKeepsItsMark", PageFlags({}, 90),
     {{Action::Click, IDC_MARGIN}, {Action::Click, IDC_IMAGE_SIZE}},
     "1010000001", "1000011111", nullptr, Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::margin}, 90)},
    {"AllFourStoredWhenEnabled", PageFlags({}, 90),
     {{Action::Click, IDC_LANDSCAPE}, {Action::Click, IDC_MARGIN}, {Action::Click, IDC_ALIGN_TOP},
      {Action::Click, IDC_NO_ENLARGE}},
     "0111100001", "1111101111", nullptr, Ending::Ok, PageFlags({&Settings::landscape, &Settings::margin, &Settings::alignTop, &Settings::noEnlarge}, 90)},
    {"CancelKeepsSettings", PageFlags({&Settings::landscape, &Settings::alignTop}, 70),
     {{Action::Click, IDC_MARGIN}, {Action::Click, IDC_IMAGE_SIZE}, {Action::Type, IDC_QUALITY, L"20"}},
     "1111000001", "1000011111", L"20", Ending::Cancel, PageFlags({&Settings::landscape, &Settings::alignTop}, 70)},
    {"CloseBoxKeepsSettings", PageFlags({&Settings::imageSizePage, &Settings::margin, &Settings::noEnlarge}, 55),
     {{Action::Click, IDC_IMAGE_SIZE}, {Action::Click, IDC_LANDSCAPE}, {Action::Type, IDC_QUALITY, L"20"}},
     "0110100001", "1111101111", L"20", Ending::CloseBox, PageFlags({&Settings::imageSizePage, &Settings::margin, &Settings::noEnlarge}, 55)},
    // The resolution box goes with the image-size page, the other way round from the
    // four; disabled, it keeps its mark and OK keeps it.
    {"ResolutionOpensEnabledWithImageSize", PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution, &Settings::lossless}, 90), {},
     "1000011001", "1000011111", L" 90", Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution, &Settings::lossless}, 90)},
    {"ResolutionOpensDisabledWithoutImageSize", PageFlags({&Settings::pageFromResolution}, 90), {},
     "0000010001", "1111101111", L" 90", Ending::Ok, PageFlags({&Settings::pageFromResolution}, 90)},
    {"CheckingImageSizeEnablesResolution", PageFlags({}, 90),
     {{Action::Click, IDC_IMAGE_SIZE}, {Action::Click, IDC_PAGE_FROM_RESOLUTION}},
     "1000010001", "1000011111", nullptr, Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution}, 90)},
    {"ClearingImageSizeDisablesResolutionWithItsMark", PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution}, 90),
     {{Action::Click, IDC_IMAGE_SIZE}},
     "0000010001", "1111101111", nullptr, Ending::Ok, PageFlags({&Settings::pageFromResolution}, 90)},
    // Lossless applies to either page.
    {"LosslessCheckedWithImageSize", PageFlags({&Settings::imageSizePage}, 90),
     {{Action::Click, IDC_LOSSLESS}},
     "1000001001", "1000011111", nullptr, Ending::Ok, PageFlags({&Settings::imageSizePage, &Settings::lossless}, 90)},
    {"LosslessClearedWithoutImageSize", PageFlags({&Settings::lossless}, 75),
     {{Action::Click, IDC_LOSSLESS}},
     "0000000001", "1111101111", nullptr, Ending::Ok, PageFlags({}, 75)},
    {"CancelKeepsLosslessAndResolution", PageFlags({&Settings::lossless}, 90),
     {{Action::Click, IDC_LOSSLESS}, {Action::Click, IDC_IMAGE_SIZE}, {Action::Click, IDC_PAGE_FROM_RESOLUTION}},
     "1000010001", "1000011111", nullptr, Ending::Cancel, PageFlags({&Settings::lossless}, 90)},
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
    // The lists open on the stored paper and resolution, the book boxes on their marks.
    {"ListsAndBookBoxesOpenAsStored",
     WithChoices(PageFlags({&Settings::rightToLeft, &Settings::spread}), PaperSize::L, 150), {},
     "0000000111", "1111101111", L" 90", Ending::Ok,
     WithChoices(PageFlags({&Settings::rightToLeft, &Settings::spread}), PaperSize::L, 150),
     L"L判|150 dpi", "111"},
    // With the image's size the paper's list and its label are disabled, keeping the
    // choice, which OK keeps; the resolution's list goes with either page.
    {"ImageSizeOpensThePaperListDisabledWithItsChoice",
     WithChoices(PageFlags({&Settings::imageSizePage}), PaperSize::B5, 200), {},
     "1000000001", "1000011111", nullptr, Ending::Ok,
     WithChoices(PageFlags({&Settings::imageSizePage}), PaperSize::B5, 200), L"B5|200 dpi", "001"},
    {"ClearingImageSizeEnablesThePaperList",
     WithChoices(PageFlags({&Settings::imageSizePage}), PaperSize::Letter, 0),
     {{Action::Click, IDC_IMAGE_SIZE}, {Action::Choose, IDC_PAPER, L"Legal"}},
     "0000000001", "1111101111", nullptr, Ending::Ok,
     WithChoices(PageFlags({}), PaperSize::Legal, 0), L"Legal|元のまま", "111"},
    {"CheckingImageSizeDisablesThePaperList", PageFlags({}),
     {{Action::Click, IDC_IMAGE_SIZE}, {Action::Choose, IDC_MAX_DPI, L"100 dpi"}},
     "1000000001", "1000011111", nullptr, Ending::Ok,
     WithChoices(PageFlags({&Settings::imageSizePage}), PaperSize::A4, 100), L"A4|100 dpi", "001"},
    {"OkStoresTheChoicesAndTheBookBoxes", PageFlags({}),
     {{Action::Choose, IDC_PAPER, L"2L判"}, {Action::Choose, IDC_MAX_DPI, L"200 dpi"},
      {Action::Click, IDC_RIGHT_TO_LEFT}, {Action::Click, IDC_SPREAD},
      {Action::Click, IDC_OUTLINE_BY_FOLDER}},
     "0000000110", "1111101111", nullptr, Ending::Ok,
     Off(WithChoices(PageFlags({&Settings::rightToLeft, &Settings::spread}), PaperSize::L2, 200),
         &Settings::outlineByFolder),
     L"2L判|200 dpi", "111"},
    {"CancelKeepsTheChoicesAndTheBookBoxes",
     WithChoices(PageFlags({&Settings::spread}), PaperSize::Hagaki, 300),
     {{Action::Choose, IDC_PAPER, L"A3"}, {Action::Choose, IDC_MAX_DPI, L"元のまま"},
      {Action::Click, IDC_RIGHT_TO_LEFT}, {Action::Click, IDC_SPREAD},
      {Action::Click, IDC_OUTLINE_BY_FOLDER}},
     "0000000100", "1111101111", nullptr, Ending::Cancel,
     WithChoices(PageFlags({&Settings::spread}), PaperSize::Hagaki, 300), L"A3|元のまま", "111"},
    {"CloseBoxKeepsTheChoices", WithChoices(PageFlags({}), PaperSize::A5, 0),
     {{Action::Choose, IDC_PAPER, L"B4"}, {Action::Choose, IDC_MAX_DPI, L"150 dpi"},
      {Action::Click, IDC_RIGHT_TO_LEFT}},
     nullptr, nullptr, nullptr, Ending::CloseBox, WithChoices(PageFlags({}), PaperSize::A5, 0),
     L"B4|150 dpi"},
    {"QualityRefusedStoresNoChoice", PageFlags({}),
     {{Action::Choose, IDC_PAPER, L"A3"}, {Action::Click, IDC_SPREAD},
      {Action::Type, IDC_QUALITY, L"abc"}},
     nullptr, nullptr, nullptr, Ending::OkRefused, PageFlags({})},
    // A resolution the list does not offer is shown as no choice, and OK keeps it.
    {"UnofferedResolutionIsKept", WithChoices(PageFlags({}), PaperSize::A4, 123), {},
     nullptr, nullptr, nullptr, Ending::Ok, WithChoices(PageFlags({}), PaperSize::A4, 123),
     L"A4|-"},
};

// Each item of each list, chosen and stored: the value it stands for.
std::vector<DialogCase> ItemCases()
{
    // The name becomes part of the test's name, where GoogleTest takes only ASCII letters, digits
    // and underscores, so it is kept apart from the Japanese item text.
    struct PaperItem {
        const char* name;
        const wchar_t* text;
        PaperSize paper;
    };
    // The texts must equal the list's items exactly, as Choose looks for the whole text.
    static const PaperItem papers[] = {
        {"A3", L"A3", PaperSize::A3},          {"A4", L"A4", PaperSize::A4},
        {"A5", L"A5", PaperSize::A5},          {"B4", L"B4", PaperSize::B4},
        {"B5", L"B5", PaperSize::B5},          {"Hagaki", L"はがき", PaperSize::Hagaki},
        {"L", L"L判", PaperSize::L},           {"L2", L"2L判", PaperSize::L2},
        {"Letter", L"Letter", PaperSize::Letter}, {"Legal", L"Legal", PaperSize::Legal},
    };
    struct DpiItem {
        const char* name;
        const wchar_t* text;
        int maxDpi;
    };
    static const DpiItem resolutions[] = {
        {"Original", L"元のまま", 0}, {"Dpi300", L"300 dpi", 300}, {"Dpi200", L"200 dpi", 200},
        {"Dpi150", L"150 dpi", 150},  {"Dpi100", L"100 dpi", 100},
    };
    std::vector<DialogCase> cases;
    // From another choice, so that each item is a change.
    for (const PaperItem& item : papers) {
        // A4 is the start for the others, and Legal for A4 itself. If start and item were the
        // same, the case would pass even when OK stored nothing.
        const PaperSize from = item.paper == PaperSize::A4 ? PaperSize::Legal : PaperSize::A4;
        // The resolution is 300 before and after, so the case also fails if choosing a paper
        // disturbs it.
        cases.push_back({std::string("ChoosePaper") + item.name, WithChoices(PageFlags({}), from, 300),
                         {{Action::Choose, IDC_PAPER, item.text}}, nullptr, nullptr, nullptr,
                         Ending::Ok, WithChoices(PageFlags({}), item.paper, 300)});
    }
    for (const DpiItem& item : resolutions) {
        // Starts at 150, or at 0 when 150 is the item chosen. "300 dpi", for example, goes from
        // 150 to 300 while the paper stays B4.
        const int from = item.maxDpi == 150 ? 0 : 150;
        cases.push_back({std::string("ChooseResolution") + item.name, WithChoices(PageFlags({}), PaperSize::B4, from),
                         {{Action::Choose, IDC_MAX_DPI, item.text}}, nullptr, nullptr, nullptr,
                         Ending::Ok, WithChoices(PageFlags({}), PaperSize::B4, item.maxDpi)});
    }
    return cases;
}

// ValuesIn copies the cases, so the temporary vector may go. The prefixes Items and Cases keep the
// two sets of tests apart.
INSTANTIATE_TEST_SUITE_P(Items, SettingsDialogTest, testing::ValuesIn(ItemCases()),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                             return info.param.name;
                         });

INSTANTIATE_TEST_SUITE_P(Cases, SettingsDialogTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                             // Names must be unique within an instantiation, so a new row needs a
                             // name of its own.
                             return info.param.name;
                         });

}  // namespace
