#pragma once
// Compares the controls of a dialog template read back from the resources with the
// dialog as designed, control by control in template (and so tab) order.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/common/dialog_template.h"

struct ExpectedDialogItem {
    int32_t id;
    const wchar_t* windowClass;   // upper case, as ReadDialogTemplate names classes
    const wchar_t* text;
    int16_t x, y, cx, cy;
    uint32_t style;
};

inline std::string StyleDifference(uint32_t actual, uint32_t expected)
{
    char text[80];
    wsprintfA(text, "extra bits 0x%lx, missing bits 0x%lx",
              static_cast<unsigned long>(actual & ~expected),
              static_cast<unsigned long>(expected & ~actual));
    return text;
}

template <size_t count>
void ExpectDialogItems(const DialogTemplate& dialog, const ExpectedDialogItem (&expected)[count])
{
    ASSERT_EQ(dialog.items.size(), count);
    for (size_t index = 0; index < count; ++index) {
        const DialogItemTemplate& item = dialog.items[index];
        const ExpectedDialogItem& want = expected[index];
        SCOPED_TRACE("control " + std::to_string(index + 1) + " in template order");
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.style, want.style) << StyleDifference(item.style, want.style);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.windowClass, want.windowClass);
        EXPECT_EQ(item.text, want.text);
        EXPECT_EQ(item.extraCount, 0);
    }
}

// The font every dialog of the program names: 8-point "MS Shell Dlg", regular.
inline void ExpectShellDlgFont(const DialogTemplate& dialog)
{
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 400);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, DEFAULT_CHARSET);
    EXPECT_EQ(dialog.typeface, L"MS Shell Dlg");
}
