// The settings dialog's template as the resource compiler left it in the executable:
// header, font and every control in template (and so tab) order.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "resources/resource.h"
#include "tests/common/dialog_template.h"

namespace {

// Compares the settings dialog's compiled template with a table written out by hand.
// ReadDialogTemplate parses the resource from the running executable, the header fields are
// checked one by one, and the controls are then matched to the table by position. Row order is
// therefore part of the expectation: moving a control in the resource script changes the tab order
// and fails here even if nothing moves on screen.
struct ExpectedControl {
    int32_t id;
    const wchar_t* windowClass;
    const wchar_t* text;
    uint32_t style;
    int16_t x, y, cx, cy;
};

// The style bits shared by all rows; each row adds what sets its control apart.
constexpr uint32_t ChildVisible = WS_CHILD | WS_VISIBLE;
// Positions and sizes are in dialog units, not pixels. The buttons end at 66 + 50 = 116 and 100 +
// 14 = 114, which leaves a margin of 7 in the 123 by 121 dialog. The labels share the id -1, so
// only their position in the table tells them apart.
const ExpectedControl ExpectedControls[] = {
    {IDOK, L"BUTTON", L"OK", ChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 100, 50, 14},
    {IDCANCEL, L"BUTTON", L"キャンセル", ChildVisible | WS_TABSTOP | BS_PUSHBUTTON, 66, 100, 50, 14},
    {IDC_LANDSCAPE, L"BUTTON", L"用紙横向き", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 21, 54, 10},
    {IDC_MARGIN, L"BUTTON", L"余白あり", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 35, 44, 10},
    {IDC_ALIGN_TOP, L"BUTTON", L"上寄せ", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 50, 39, 10},
    {IDC_NO_ENLARGE, L"BUTTON", L"拡大はしない", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 66, 58, 10},
    // Placed at the top, yet last of the check boxes in the tab order.
    {IDC_IMAGE_SIZE, L"BUTTON", L"画像サイズ", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 7, 51, 10},
    // Any text goes in: no ES_NUMBER.
    {IDC_QUALITY, L"EDIT", L"", ChildVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 41, 81, 21, 14},
    {-1, L"STATIC", L"画像品質", ChildVisible | WS_GROUP | SS_LEFT, 7, 84, 33, 8},
    {-1, L"STATIC", L"％（JPEG以外）", ChildVisible | WS_GROUP | SS_LEFT, 63, 84, 49, 8},
};

TEST(SettingsDialogTemplate, MatchesTheDialogAsDesigned)
{
    const DialogTemplate dialog = ReadDialogTemplate(GetModuleHandleW(nullptr), IDD_SETTINGS);
    // Stops here when the resource was not found or not parsed, as the fields below would then
    // mean nothing.
    ASSERT_TRUE(dialog.valid) << "no Japanese extended RT_DIALOG " << IDD_SETTINGS;
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.exStyle, 0u);
    // Compared as a whole, so one added or lost style bit fails.
    EXPECT_EQ(dialog.style, 0x80C800C8u);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 123);
    EXPECT_EQ(dialog.cy, 121);
    EXPECT_EQ(dialog.menu, L"");
    EXPECT_EQ(dialog.windowClass, L"");
    EXPECT_EQ(dialog.caption, L"Quirewick設定");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 400);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, DEFAULT_CHARSET);
    EXPECT_EQ(dialog.typeface, L"MS Shell Dlg");
    // Must be fatal: the loop indexes the expected table with the template's own count.
    ASSERT_EQ(dialog.items.size(), std::size(ExpectedControls));

    for (size_t index = 0; index < dialog.items.size(); ++index) {
        const DialogItemTemplate& actual = dialog.items[index];
        const ExpectedControl& expected = ExpectedControls[index];
        SCOPED_TRACE("control " + std::to_string(index + 1) + " in template order");
        EXPECT_EQ(actual.id, expected.id);
        EXPECT_EQ(actual.windowClass, expected.windowClass);
        EXPECT_EQ(actual.text, expected.text);
        // Styles are bit masks, so the failure message repeats both in hexadecimal.
        EXPECT_EQ(actual.style, expected.style) << std::hex << "got 0x" << actual.style
                                                << ", want 0x" << expected.style;
        EXPECT_EQ(actual.exStyle, 0u);
        EXPECT_EQ(actual.x, expected.x);
        EXPECT_EQ(actual.y, expected.y);
        EXPECT_EQ(actual.cx, expected.cx);
        EXPECT_EQ(actual.cy, expected.cy);
        EXPECT_EQ(actual.extraCount, 0);
    }
}

}  // namespace
