// The settings dialog's template as the resource compiler left it in the executable:
// header, font and every control in template (and so tab) order.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>

#include "resources/resource.h"

namespace {

// Reads the extended template field by field; every read is bounds-checked so a
// malformed resource fails the test instead of reading past it.
struct TemplateReader {
    const BYTE* data;
    size_t size;
    size_t offset = 0;
    bool failed = false;

    template <typename T>
    T Read()
    {
        T value{};
        if (offset + sizeof(T) > size) {
            failed = true;
            return value;
        }
        std::memcpy(&value, data + offset, sizeof(T));
        offset += sizeof(T);
        return value;
    }

    // A string or an ordinal; ordinals come back as "#n".
    std::wstring ReadNameOrOrdinal()
    {
        const uint16_t first = Read<uint16_t>();
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(Read<uint16_t>());
        std::wstring text;
        for (uint16_t unit = first; unit != 0 && !failed; unit = Read<uint16_t>())
            text.push_back(static_cast<wchar_t>(unit));
        return text;
    }

    void AlignToDword() { offset = (offset + 3) & ~size_t{3}; }
};

struct ControlTemplate {
    uint32_t exStyle;
    uint32_t style;
    int16_t x, y, cx, cy;
    int32_t id;
    std::wstring windowClass;  // lower case, predefined ordinals named
    std::wstring text;
    uint16_t extraCount;
};

std::wstring ClassName(std::wstring raw)
{
    if (raw == L"#128")
        return L"button";
    if (raw == L"#129")
        return L"edit";
    if (raw == L"#130")
        return L"static";
    for (wchar_t& c : raw)
        c = static_cast<wchar_t>(towlower(c));
    return raw;
}

struct ExpectedControl {
    int32_t id;
    const wchar_t* windowClass;
    const wchar_t* text;
    uint32_t style;
    int16_t x, y, cx, cy;
};

constexpr uint32_t ChildVisible = WS_CHILD | WS_VISIBLE;
const ExpectedControl ExpectedControls[] = {
    {IDOK, L"button", L"OK", ChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 100, 50, 14},
    {IDCANCEL, L"button", L"キャンセル", ChildVisible | WS_TABSTOP | BS_PUSHBUTTON, 66, 100, 50, 14},
    {IDC_LANDSCAPE, L"button", L"用紙横向き", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 21, 54, 10},
    {IDC_MARGIN, L"button", L"余白あり", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 35, 44, 10},
    {IDC_ALIGN_TOP, L"button", L"上寄せ", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 50, 39, 10},
    {IDC_NO_ENLARGE, L"button", L"拡大はしない", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 66, 58, 10},
    // Placed at the top, yet last of the check boxes in the tab order.
    {IDC_IMAGE_SIZE, L"button", L"画像サイズ", ChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 7, 51, 10},
    // Any text goes in: no ES_NUMBER.
    {IDC_QUALITY, L"edit", L"", ChildVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 41, 81, 21, 14},
    {-1, L"static", L"画像品質", ChildVisible | WS_GROUP | SS_LEFT, 7, 84, 33, 8},
    {-1, L"static", L"％（JPEG以外）", ChildVisible | WS_GROUP | SS_LEFT, 63, 84, 49, 8},
};

TEST(SettingsDialogTemplate, MatchesTheDialogAsDesigned)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(5) /* RT_DIALOG */,
                                  MAKEINTRESOURCEW(IDD_SETTINGS),
                                  MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    ASSERT_NE(found, nullptr) << "no Japanese RT_DIALOG " << IDD_SETTINGS;
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    TemplateReader reader{static_cast<const BYTE*>(LockResource(loaded)),
                          SizeofResource(module, found)};

    EXPECT_EQ(reader.Read<uint16_t>(), 1) << "dlgVer";
    EXPECT_EQ(reader.Read<uint16_t>(), 0xFFFF) << "signature of an extended template";
    EXPECT_EQ(reader.Read<uint32_t>(), 0u) << "helpID";
    EXPECT_EQ(reader.Read<uint32_t>(), 0u) << "exStyle";
    EXPECT_EQ(reader.Read<uint32_t>(), 0x80C800C8u) << "style";
    const uint16_t controlCount = reader.Read<uint16_t>();
    EXPECT_EQ(reader.Read<int16_t>(), 0);
    EXPECT_EQ(reader.Read<int16_t>(), 0);
    EXPECT_EQ(reader.Read<int16_t>(), 123);
    EXPECT_EQ(reader.Read<int16_t>(), 121);
    EXPECT_EQ(reader.ReadNameOrOrdinal(), L"") << "menu";
    EXPECT_EQ(reader.ReadNameOrOrdinal(), L"") << "window class";
    EXPECT_EQ(reader.ReadNameOrOrdinal(), L"Quirewick設定");
    EXPECT_EQ(reader.Read<uint16_t>(), 8) << "point size";
    EXPECT_EQ(reader.Read<uint16_t>(), 400) << "weight";
    EXPECT_EQ(reader.Read<uint8_t>(), 0) << "italic";
    EXPECT_EQ(reader.Read<uint8_t>(), DEFAULT_CHARSET);
    EXPECT_EQ(reader.ReadNameOrOrdinal(), L"MS Shell Dlg");
    ASSERT_FALSE(reader.failed);

    std::vector<ControlTemplate> controls;
    for (uint16_t index = 0; index < controlCount && !reader.failed; ++index) {
        reader.AlignToDword();
        ControlTemplate control{};
        reader.Read<uint32_t>();  // helpID
        control.exStyle = reader.Read<uint32_t>();
        control.style = reader.Read<uint32_t>();
        control.x = reader.Read<int16_t>();
        control.y = reader.Read<int16_t>();
        control.cx = reader.Read<int16_t>();
        control.cy = reader.Read<int16_t>();
        control.id = reader.Read<int32_t>();
        control.windowClass = ClassName(reader.ReadNameOrOrdinal());
        control.text = reader.ReadNameOrOrdinal();
        control.extraCount = reader.Read<uint16_t>();
        reader.offset += control.extraCount;
        controls.push_back(control);
    }
    ASSERT_FALSE(reader.failed);
    ASSERT_EQ(controls.size(), std::size(ExpectedControls));

    for (size_t index = 0; index < controls.size(); ++index) {
        const ControlTemplate& actual = controls[index];
        const ExpectedControl& expected = ExpectedControls[index];
        SCOPED_TRACE("control " + std::to_string(index + 1) + " in template order");
        EXPECT_EQ(actual.id, expected.id);
        EXPECT_EQ(actual.windowClass, expected.windowClass);
        EXPECT_EQ(actual.text, expected.text);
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
