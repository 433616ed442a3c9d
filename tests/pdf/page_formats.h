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
    {"a4", PageFlags({})},
    {"image_size", PageFlags({&Settings::imageSizePage})},
    {"margin_top", PageFlags({&Settings::margin, &Settings::alignTop})},
    {"landscape_no_enlarge", PageFlags({&Settings::landscape, &Settings::noEnlarge})},
    {"landscape_margin", PageFlags({&Settings::landscape, &Settings::margin})},
};
