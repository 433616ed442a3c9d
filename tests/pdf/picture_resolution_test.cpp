// The pixel size a picture keeps under each resolution limit, on paper and on pages of
// the image's own size.
#include <gtest/gtest.h>

#include "pdf/picture_resolution.h"
#include "tests/common/page_flags.h"

namespace {

Settings Limited(Settings settings, int maxDpi, PaperSize paper = PaperSize::A4)
{
    settings.maxDpi = maxDpi;
    settings.paper = paper;
    return settings;
}

ImageResolution Stated(double xDpi, double yDpi)
{
    return {true, xDpi, yDpi};
}

struct ResolutionCase {
    const char* name;
    Settings settings;
    int width, height;              // as shown
    ImageResolution resolution;     // as shown
    ImageSize expected;
};

const Settings none = PageFlags({});
const Settings imageSize = PageFlags({&Settings::imageSizePage});
const Settings fromResolution = PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution});

const ResolutionCase cases[] = {
    {"as_it_is", Limited(none, 0), 4000, 3000, {}, {4000, 3000}},
    // 4000 pixels over A4's 595 points are 484 dpi.
    {"a4_300", Limited(none, 300), 4000, 3000, {}, {2479, 1859}},
    {"a4_200", Limited(none, 200), 4000, 3000, {}, {1653, 1240}},
    {"a4_150", Limited(none, 150), 4000, 3000, {}, {1240, 930}},
    {"a4_100", Limited(none, 100), 4000, 3000, {}, {826, 620}},
    {"a4_landscape_150", Limited(PageFlags({&Settings::landscape}), 150), 4000, 3000, {}, {1653, 1240}},
    // 523 points inside the margins.
    {"a4_margin_150", Limited(PageFlags({&Settings::margin}), 150), 4000, 3000, {}, {1090, 817}},
    {"l_300", Limited(none, 300, PaperSize::L), 4000, 3000, {}, {1050, 788}},
    {"l_150", Limited(none, 150, PaperSize::L), 4000, 3000, {}, {525, 394}},
    // Standing, the picture meets the paper's height first.
    {"l_portrait_300", Limited(none, 300, PaperSize::L), 3000, 4000, {}, {1050, 1400}},
    // 150.05 dpi: scaled by less than half a pixel, so kept as it is.
    {"at_the_limit", Limited(none, 150), 1240, 930, {}, {1240, 930}},
    {"a pixel above", Limited(none, 150), 1242, 931, {}, {1240, 929}},
    {"below_the_limit", Limited(none, 150), 1000, 750, {}, {1000, 750}},
    {"not_enlarged_small", Limited(PageFlags({&Settings::noEnlarge}), 100), 200, 100, {}, {200, 100}},
    // A point a pixel is 72 dpi, below every choice.
    {"image_size_page", Limited(imageSize, 100), 4000, 3000, Stated(600, 600), {4000, 3000}},
    // A 600 dpi scan of A4 on the page of the size it states.
    {"scan_on_its_page", Limited(fromResolution, 150), 4960, 7016, Stated(600, 600), {1240, 1754}},
    {"scan_300", Limited(fromResolution, 300), 4960, 7016, Stated(600, 600), {2480, 3508}},
    {"scan_at_its_own", Limited(fromResolution, 300), 2480, 3508, Stated(300, 300), {2480, 3508}},
    {"no_resolution_stated", Limited(fromResolution, 100), 4960, 7016, {}, {4960, 7016}},
    // 150 dpi across and 100 down: the denser side comes to 100, the other in proportion.
    {"unequal_resolutions", Limited(fromResolution, 100), 300, 200, Stated(150, 100), {200, 133}},
    // A side never goes below one pixel.
    {"thread", Limited(none, 100), 1, 100000, {}, {1, 1169}},
};

TEST(EmbeddedPictureSize, KeepsNoMorePixelsThanTheLimitAsDrawn)
{
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageSize got = EmbeddedPictureSize(c.settings, c.width, c.height, c.resolution);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

// Every paper and both orientations: neither side of a 4000 x 3000 picture has more than
// 150 pixels an inch of it as drawn (but for the rounding), and the side that meets the
// paper has that many, within a pixel.
TEST(EmbeddedPictureSize, FollowsEveryPaper)
{
    for (PaperSize paper : {PaperSize::A3, PaperSize::A4, PaperSize::A5, PaperSize::B4,
                            PaperSize::B5, PaperSize::Hagaki, PaperSize::L, PaperSize::L2,
                            PaperSize::Letter, PaperSize::Legal}) {
        for (bool landscape : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(paper) << (landscape ? " landscape" : ""));
            Settings settings = Limited(none, 150, paper);
            settings.landscape = landscape;
            const PointSize drawn = DrawnPictureSize(settings, 4000, 3000, {});
            const ImageSize got = EmbeddedPictureSize(settings, 4000, 3000, {});
            const double widthLimit = drawn.width / 72 * 150;
            const double heightLimit = drawn.height / 72 * 150;
            EXPECT_LE(got.width, widthLimit + 0.5);
            EXPECT_LE(got.height, heightLimit + 0.5);
            EXPECT_TRUE(got.width > widthLimit - 1 || got.height > heightLimit - 1);
            EXPECT_NEAR(got.height, got.width * 0.75, 1.0);
        }
    }
}

}  // namespace
