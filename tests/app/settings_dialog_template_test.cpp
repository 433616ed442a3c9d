// The settings dialog's template as the resource compiler left it in the executable:
// header, font and every control in template (and so tab) order.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"
#include "tests/common/dialog_template_checks.h"

namespace {

constexpr uint32_t ChildVisible = WS_CHILD | WS_VISIBLE;
const ExpectedDialogItem ExpectedControls[] = {
    {IDOK, L"BUTTON", L"OK", 7, 128, 50, 14, ChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, L"BUTTON", L"キャンセル", 66, 128, 50, 14, ChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_LANDSCAPE, L"BUTTON", L"用紙横向き", 7, 35, 54, 10, ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_MARGIN, L"BUTTON", L"余白あり", 7, 49, 44, 10, ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_ALIGN_TOP, L"BUTTON", L"上寄せ", 7, 64, 39, 10, ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_NO_ENLARGE, L"BUTTON", L"拡大はしない", 7, 80, 58, 10, ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX},
    // Placed at the top, yet last of the layout boxes in the tab order.
    {IDC_IMAGE_SIZE, L"BUTTON", L"画像サイズ", 7, 7, 51, 10, ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX},
    // Under the image-size box and set in from it, as it goes with that box; next in
    // the tab order.
    {IDC_PAGE_FROM_RESOLUTION, L"BUTTON", L"解像度に合わせる", 17, 21, 76, 10, ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX},
    // Any text goes in: no ES_NUMBER.
    {IDC_QUALITY, L"EDIT", L"", 41, 95, 21, 14, ChildVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {-1, L"STATIC", L"画像品質", 7, 98, 33, 8, ChildVisible | WS_GROUP | SS_LEFT},
    {-1, L"STATIC", L"％（JPEG以外）", 63, 98, 49, 8, ChildVisible | WS_GROUP | SS_LEFT},
    // Under the quality, after it in the tab order.
    {IDC_LOSSLESS, L"BUTTON", L"可逆圧縮", 7, 113, 44, 10, ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX},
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
    EXPECT_EQ(dialog.cx, 123);
    EXPECT_EQ(dialog.cy, 149);
    EXPECT_EQ(dialog.menu, L"");
    EXPECT_EQ(dialog.windowClass, L"");
    EXPECT_EQ(dialog.caption, L"Quirewick設定");
    ExpectShellDlgFont(dialog);
    ExpectDialogItems(dialog, ExpectedControls);
}

}  // namespace
