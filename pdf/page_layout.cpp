/*
 * Turns the settings and an image's pixel size into a page and a draw rectangle in whole points.
 * The page is either the image's own size, one point for each pixel, or the chosen paper, onto
 * which the image is scaled with its aspect kept. Page, scale, drawn size and offsets are worked
 * out in that order, as each needs the ones before.
 */
#include "pdf/page_layout.h"

#include <cmath>

namespace {

constexpr int marginPoints = 36;

}  // namespace

PaperPoints PaperSizePoints(PaperSize paper)
{
    // Millimetres at 72 / 25.4 points each, rounded to the nearest point.
    switch (paper) {
    case PaperSize::A3: return {842, 1191};
    case PaperSize::A4: return {595, 842};
    case PaperSize::A5: return {420, 595};
    case PaperSize::B4: return {729, 1032};
    case PaperSize::B5: return {516, 729};
    case PaperSize::Hagaki: return {283, 420};
    case PaperSize::L: return {252, 360};
    case PaperSize::L2: return {360, 505};
    case PaperSize::Letter: return {612, 792};
    case PaperSize::Legal: return {612, 1008};
    }
    return {595, 842};
}

PageLayout ComputePageLayout(const Settings& settings, int width, int height)
{
    const bool imageSize = settings.imageSizePage;
    PageLayout layout{};
    if (imageSize) {
        layout.pageWidth = width;
        layout.pageHeight = height;
    } else {
        const PaperPoints paper = PaperSizePoints(settings.paper);
        layout.pageWidth = settings.landscape ? paper.longSide : paper.shortSide;
        layout.pageHeight = settings.landscape ? paper.shortSide : paper.longSide;
    }
    const int margin = (!imageSize && settings.margin) ? marginPoints : 0;

    double scale = 1.0;
    if (!imageSize) {
        const double sx = double(layout.pageWidth - 2 * margin) / double(width);
        const double sy = double(layout.pageHeight - 2 * margin) / double(height);
        scale = sx < sy ? sx : sy;
        // Written as a negation so that a NaN scale ends at 1 as well.
        if (settings.noEnlarge && !(scale < 1.0))
            scale = 1.0;
    }

    // The ceiling of the double product, not an integer computation: 1121 px at
    // 595/1121 comes to 595.0000000000001 and must give 596.
    layout.drawWidth = int(std::ceil(double(width) * scale));
    layout.drawHeight = int(std::ceil(double(height) * scale));

    if (imageSize)
        return layout;
    // Rounding up can make the drawn side one point longer than the page: 595 - 596 is -1, and
    // integer division by 2 turns that into offset 0.
    layout.offsetX = (layout.pageWidth - layout.drawWidth) / 2;
    layout.offsetY = settings.alignTop ? layout.pageHeight - layout.drawHeight - margin
                                      : (layout.pageHeight - layout.drawHeight) / 2;
    return layout;
}
