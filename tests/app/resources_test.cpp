// The resources as compiled into the program: the main window's template read back
// from its binary form, the icon groups and the manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/common/dialog_template_checks.h"

namespace {

struct Blob {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

Blob FindBlob(const wchar_t* type, const wchar_t* name)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    return {static_cast<const BYTE*>(LockResource(LoadResource(module, found))),
            SizeofResource(module, found)};
}

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// Template order is the tab order: the settings button follows the create button.
const ExpectedDialogItem mainControls[] = {
    {IDC_FILE_LIST, L"LISTBOX", L"", 7, 7, 108, 165,
     CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT
         | LBS_EXTENDEDSEL},
    {IDC_THUMBNAIL, L"EDIT", L"", 120, 7, 52, 67,
     CHILD | WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL},
    {IDC_UP, L"BUTTON", L"上へ", 122, 79, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_DOWN, L"BUTTON", L"下へ", 122, 96, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_DELETE, L"BUTTON", L"削除", 122, 113, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_CREATE, L"BUTTON", L"作成...", 122, 158, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_SETTINGS, L"BUTTON", L"設定...", 122, 137, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
};

TEST(Resources, MainTemplateMatchesItsDesign)
{
    const DialogTemplate dialog = ReadDialogTemplate(GetModuleHandleW(nullptr), IDD_MAIN);
    ASSERT_TRUE(dialog.valid);
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.exStyle, 0u);
    const DWORD expectedStyle = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
                                | DS_CENTER;
    EXPECT_EQ(dialog.style, expectedStyle) << StyleDifference(dialog.style, expectedStyle);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 179);
    EXPECT_EQ(dialog.cy, 179);
    EXPECT_EQ(dialog.menu, L"");
    EXPECT_EQ(dialog.windowClass, L"");  // the system's dialog class
    EXPECT_EQ(dialog.caption, L"Quirewick");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 400);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, DEFAULT_CHARSET);
    EXPECT_EQ(dialog.typeface, L"MS Shell Dlg");

    ExpectDialogItems(dialog, mainControls);
}

struct IconGroupCase {
    WORD group;
    std::set<int> sizes;
};

const IconGroupCase iconGroups[] = {
    {IDI_LARGE, {16, 32}},
    {IDI_SMALL, {16}},
};

class IconGroupTest : public testing::TestWithParam<IconGroupCase> {};

// Every image of the group is 32 bits per pixel with real transparency: some pixels
// fully transparent, some opaque.
TEST_P(IconGroupTest, ImagesHaveTheirSizesAndAlpha)
{
    const IconGroupCase& row = GetParam();
    const Blob group = FindBlob(RT_GROUP_ICON, MAKEINTRESOURCEW(row.group));
    ASSERT_NE(group.data, nullptr);
    ASSERT_GE(group.size, 6u);
    const WORD count = *reinterpret_cast<const WORD*>(group.data + 4);
    ASSERT_EQ(group.size, 6u + 14u * count);
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = group.data + 6 + 14 * i;
        const int width = entry[0] ? entry[0] : 256;
        const int height = entry[1] ? entry[1] : 256;
        WORD bitCount, imageId;
        std::memcpy(&bitCount, entry + 6, 2);
        std::memcpy(&imageId, entry + 12, 2);
        EXPECT_EQ(width, height);
        EXPECT_EQ(bitCount, 32);
        sizes.insert(width);

        const Blob image = FindBlob(RT_ICON, MAKEINTRESOURCEW(imageId));
        ASSERT_GE(image.size, sizeof(BITMAPINFOHEADER) + width * height * 4u);
        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data, sizeof header);
        EXPECT_EQ(header.biBitCount, 32);
        EXPECT_EQ(header.biWidth, width);
        EXPECT_EQ(header.biHeight, height * 2);
        int transparent = 0, opaque = 0;
        for (int p = 0; p < width * height; ++p) {
            const BYTE alpha = image.data[header.biSize + p * 4 + 3];
            transparent += alpha == 0;
            opaque += alpha == 255;
        }
        EXPECT_GT(transparent, 0);
        EXPECT_GT(opaque, width * height / 3);
    }
    EXPECT_EQ(sizes, row.sizes);

    // Loaded as the program loads it.
    const int loadSize = *row.sizes.rbegin();
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(row.group),
                                               IMAGE_ICON, loadSize, loadSize, LR_LOADTRANSPARENT));
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour = {};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, loadSize);
    EXPECT_EQ(colour.bmHeight, loadSize);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

INSTANTIATE_TEST_SUITE_P(Groups, IconGroupTest, testing::ValuesIn(iconGroups));

// The manifest asks for asInvoker without UI access and declares nothing else: no
// common controls 6, no DPI awareness.
TEST(Resources, ManifestRequestsOnlyAsInvoker)
{
    const Blob blob = FindBlob(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_NE(blob.data, nullptr);
    const std::string text(reinterpret_cast<const char*>(blob.data), blob.size);
    EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(text.find("uiAccess=\"false\""), std::string::npos);
    std::set<std::string> elements;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        if (text[at + 1] == '/' || text[at + 1] == '?')
            continue;
        const size_t end = text.find_first_of(" />\r\n\t", at + 1);
        elements.insert(text.substr(at + 1, end - at - 1));
    }
    const std::set<std::string> expected = {"assembly", "trustInfo", "security",
                                            "requestedPrivileges", "requestedExecutionLevel"};
    EXPECT_EQ(elements, expected);
}

}  // namespace
