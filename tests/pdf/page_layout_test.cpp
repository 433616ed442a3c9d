/*
 * Runs the page layout calculation on a table of image sizes and settings, and compares the
 * resulting page size, drawn size and offsets as exact integers. Each table row becomes a
 * separately named test, so a new case needs only a new row. The rows pin down the rounding: drawn
 * sizes go up to the next whole point, while centring offsets drop the fraction.
 */
#include <gtest/gtest.h>

#include "pdf/page_layout.h"
#include "tests/common/page_flags.h"

namespace {

struct LayoutCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores; GoogleTest rejects anything else.
    const char* name;
    int width, height;
    Settings settings;
    PageLayout expected;
};

// Must stay above the table, whose rows copy it during initialisation.
const Settings none = PageFlags({});

// Expected: pageWidth, pageHeight, drawWidth, drawHeight, offsetX, offsetY.
const LayoutCase cases[] = {
    // 500 x 0.595 = 297.5, whose ceiling is 298.
    {"wide_no_flags", 1000, 500, none, {595, 842, 595, 298, 0, 272}},
    {"wide_margin", 1000, 500, PageFlags({&Settings::margin}), {595, 842, 523, 262, 36, 290}},
    // Top-aligned inside the margin: 595 - 523 - 36.
    {"tall_landscape_margin_top", 3000, 4000, PageFlags({&Settings::landscape, &Settings::margin, &Settings::alignTop}), {842, 595, 393, 523, 224, 36}},
    {"wide_top", 4000, 3000, PageFlags({&Settings::alignTop}), {595, 842, 595, 447, 0, 395}},
    {"wide_top_margin", 4000, 3000, PageFlags({&Settings::margin, &Settings::alignTop}), {595, 842, 523, 393, 36, 413}},
    // (595 - 200) / 2 = 197.5 truncates to 197.
    {"small_no_zoom", 200, 100, PageFlags({&Settings::noEnlarge}), {595, 842, 200, 100, 197, 371}},
    {"small_enlarged", 200, 100, none, {595, 842, 595, 298, 0, 272}},
    {"image_size", 640, 480, PageFlags({&Settings::imageSizePage}), {640, 480, 640, 480, 0, 0}},
    // Image size ignores the four other flags.
    {"image_size_all_flags", 640, 480, PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::margin, &Settings::alignTop, &Settings::noEnlarge}), {640, 480, 640, 480, 0, 0}},
    // 3508 x 595/2480 = 841.6..., ceiling 842: the page is filled exactly.
    {"a4_scan", 2480, 3508, none, {595, 842, 595, 842, 0, 0}},
    // The double product is 595.0000000000001: drawn one point wider than the page,
    // and (595 - 596) / 2 truncates toward zero to 0.
    {"ceiling_overshoot", 1121, 1000, none, {595, 842, 596, 531, 0, 155}},
    {"one_pixel_image_size", 1, 1, PageFlags({&Settings::imageSizePage}), {1, 1, 1, 1, 0, 0}},
};

class PageLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayoutTest, GivesPageAndPlacement)
{
    const LayoutCase& c = GetParam();
    const PageLayout got = ComputePageLayout(c.settings, c.width, c.height);
    // EXPECT rather than ASSERT, so one run reports every value that differs.
    EXPECT_EQ(got.pageWidth, c.expected.pageWidth);
    EXPECT_EQ(got.pageHeight, c.expected.pageHeight);
    // With a margin the width is 595 - 2 x 36 = 523; a 1000 x 500 image then needs 261.5 in
    // height, which becomes 262.
    EXPECT_EQ(got.drawWidth, c.expected.drawWidth);
    EXPECT_EQ(got.drawHeight, c.expected.drawHeight);
    EXPECT_EQ(got.offsetX, c.expected.offsetX);
    // Measured from the bottom edge: top-aligned without a margin, 842 - 447 = 395.
    EXPECT_EQ(got.offsetY, c.expected.offsetY);
}

INSTANTIATE_TEST_SUITE_P(Examples, PageLayoutTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
