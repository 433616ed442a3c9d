#pragma once
// The page formats a placed picture must hold under, shared by the orientation tests.
#include "settings/settings_types.h"
#include "tests/common/page_flags.h"

struct PageFormatCase {
    const char* name;
    Settings settings;
};

// Plain A4, the image's own size, and the flags that move or scale the picture.
const PageFormatCase kPageFormatCases[] = {
    {"a4", PageFlags(0, 0, 0, 0, 0)},
    {"image_size", PageFlags(1, 0, 0, 0, 0)},
    {"margin_top", PageFlags(0, 0, 1, 1, 0)},
    {"landscape_no_enlarge", PageFlags(0, 1, 0, 0, 1)},
    {"landscape_margin", PageFlags(0, 1, 1, 0, 0)},
};
