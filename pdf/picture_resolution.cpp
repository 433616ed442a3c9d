/*
 * Finds the size at which a picture is drawn, from its stated resolution or from the page layout,
 * and from that the pixels it keeps under maxDpi. The pixel limit is built on the drawn size, so
 * both follow the same page rules.
 */
#include "pdf/picture_resolution.h"

#include <algorithm>
#include <cmath>

PointSize DrawnPictureSize(const Settings& settings, int shownWidth, int shownHeight,
                           const ImageResolution& shownResolution)
{
    if (settings.imageSizePage && settings.pageFromResolution && shownResolution.stated)
        return ImagePointSize(unsigned(shownWidth), unsigned(shownHeight), shownResolution);
    const PageLayout layout = ComputePageLayout(settings, shownWidth, shownHeight);
    return {double(layout.drawWidth), double(layout.drawHeight)};
}

ImageSize EmbeddedPictureSize(const Settings& settings, int shownWidth, int shownHeight,
                              const ImageResolution& shownResolution)
{
    const ImageSize own = {shownWidth, shownHeight};
    if (settings.maxDpi <= 0 || shownWidth <= 0 || shownHeight <= 0)
        return own;
    const PointSize drawn = DrawnPictureSize(settings, shownWidth, shownHeight, shownResolution);
    if (!(drawn.width > 0.0) || !(drawn.height > 0.0))
        return own;
    // 3000 pixels drawn 595 points wide are about 363 per inch; with maxDpi 300 the factor is
    // about 0.826 and 2479 pixels remain.
    const double densest = std::max(shownWidth * 72.0 / drawn.width, shownHeight * 72.0 / drawn.height);
    const double factor = settings.maxDpi / densest;
    if (!(factor < 1.0))
        return own;
    const auto scaled = [factor](int side) {
        // A one-pixel side could round to 0 here; the clamp holds it at 1.
        return std::clamp(int(std::lround(side * factor)), 1, side);
    };
    return {scaled(shownWidth), scaled(shownHeight)};
}
