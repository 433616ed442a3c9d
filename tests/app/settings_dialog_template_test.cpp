// The settings dialog's template as the resource compiler left it in the executable:
// header, font and every control in template (and so tab) order.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"
#include "tests/common/dialog_template_checks.h"

namespace {

constexpr uint32_t ChildVisible = WS_CHILD | WS_VISIBLE;
constexpr uint32_t CheckBox = ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr uint32_t GroupBox = ChildVisible | WS_GROUP | BS_GROUPBOX;
constexpr uint32_t DropDownList = ChildVisible | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
constexpr uint32_t Label = ChildVisible | SS_LEFT;
// In tab order: each group's controls after its box, each label just before its control
// (the settings dialog disables the paper's label by that order), OK and Cancel last.
const ExpectedDialogItem ExpectedControls[] = {
    {-1, L"BUTTON", L"用紙と配置", 7, 7, 126, 92, GroupBox},
    {-1, L"STATIC", L"用紙", 14, 22, 28, 8, Label},
    // A list's height is its height dropped down.
    {IDC_PAPER, L"COMBOBOX", L"", 44, 20, 70, 100, DropDownList},
    {IDC_LANDSCAPE, L"BUTTON", L"用紙横向き", 14, 38, 112, 10, CheckBox},
    {IDC_MARGIN, L"BUTTON", L"余白あり", 14, 52, 112, 10, CheckBox},
    {IDC_ALIGN_TOP, L"BUTTON", L"上寄せ", 14, 66, 112, 10, CheckBox},
    {IDC_NO_ENLARGE, L"BUTTON", L"拡大はしない", 14, 80, 112, 10, CheckBox},
    {-1, L"BUTTON", L"画像", 139, 7, 148, 92, GroupBox},
    {IDC_IMAGE_SIZE, L"BUTTON", L"画像サイズ", 146, 20, 134, 10, CheckBox},
    // Under the image-size box and set in from it, as it goes with that box.
    {IDC_PAGE_FROM_RESOLUTION, L"BUTTON", L"解像度に合わせる", 156, 34, 124, 10, CheckBox},
    {-1, L"STATIC", L"画像の解像度", 146, 50, 58, 8, Label},
    {IDC_MAX_DPI, L"COMBOBOX", L"", 206, 48, 74, 70, DropDownList},
    {-1, L"STATIC", L"画像品質", 146, 67, 40, 8, Label},
    // Any text goes in: no ES_NUMBER.
    {IDC_QUALITY, L"EDIT", L"", 188, 64, 24, 14, ChildVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {-1, L"STATIC", L"％（JPEG以外）", 214, 67, 66, 8, Label},
    {IDC_LOSSLESS, L"BUTTON", L"可逆圧縮", 146, 82, 134, 10, CheckBox},
    {-1, L"BUTTON", L"本とアルバム", 7, 103, 280, 30, GroupBox},
    {IDC_RIGHT_TO_LEFT, L"BUTTON", L"右綴じ", 14, 116, 60, 10, CheckBox},
    {IDC_SPREAD, L"BUTTON", L"見開き表示", 80, 116, 80, 10, CheckBox},
    {IDC_OUTLINE_BY_FOLDER, L"BUTTON", L"フォルダーごとにしおり", 166, 116, 114, 10, CheckBox},
    {IDOK, L"BUTTON", L"OK", 183, 140, 50, 14, ChildVisible | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, L"BUTTON", L"キャンセル", 237, 140, 50, 14, ChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
};

TEST(SettingsDialogTemplate, MatchesTheDialogAsDesigned)
{
    const DialogTemplate dialog = ReadDialogTemplate(GetModuleHandleW(nullptr), IDD_SETTINGS);
    ASSERT_TRUE(dialog.valid) << "no Japanese extended RT_DIALOG " << IDD_SETTINGS;
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.style, 0x80C800C8u);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 294);
    EXPECT_EQ(dialog.cy, 161);
    EXPECT_EQ(dialog.menu, L"");
    EXPECT_EQ(dialog.windowClass, L"");
    EXPECT_EQ(dialog.caption, L"Quirewick設定");
    ExpectShellDlgFont(dialog);
    ExpectDialogItems(dialog, ExpectedControls);
}

}  // namespace
