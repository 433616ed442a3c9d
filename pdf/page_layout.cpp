/*
 * Works out a page and the image's rectangle on it in whole points: the page size first, then one
 * scale for both sides from the room inside the margins, then the drawn size and its offsets. An
 * image-sized page takes one point per pixel and needs neither margin, scale nor offsets.
 */
#include "pdf/page_layout.h"

#include <cmath>

namespace {

constexpr int a4Short = 595;
constexpr int a4Long = 842;
constexpr int marginPoints = 36;

}  // namespace

PageLayout ComputePageLayout(const Settings& settings, int width, int height)
{
    const bool imageSize = settings.imageSizePage;
    PageLayout layout{};
    if (imageSize) {
        layout.pageWidth = width;
        layout.pageHeight = height;
    } else if (settings.landscape) {
        layout.pageWidth = a4Long;
        layout.pageHeight = a4Short;
    } else {
        layout.pageWidth = a4Short;
        layout.pageHeight = a4Long;
    }
    const int margin = (!imageSize && settings.margin) ? marginPoints : 0;

    double scale = 1.0;
    if (!imageSize) {
        const double sx = double(layout.pageWidth - 2 * margin) / double(width);
        const double sy = double(layout.pageHeight - 2 * margin) / double(height);
        // The smaller ratio fits both sides: 1190 x 842 on portrait A4 without margin gives 0.5
        // and 1.0, so 595 x 421 is drawn.
        scale = sx < sy ? sx : sy;
        if (settings.noEnlarge && !(scale < 1.0))
            scale = 1.0;
    }

    // The ceiling of the double product, not an integer computation: 1121 px at
    // 595/1121 comes to 595.0000000000001 and must give 596.
    layout.drawWidth = int(std::ceil(double(width) * scale));
    layout.drawHeight = int(std::ceil(double(height) * scale));

    if (imageSize)
        return layout;
    // Integer division truncates towards zero: a width rounded up to 596 on a 595 page gives -1 /
    // 2 = 0.
    layout.offsetX = (layout.pageWidth - layout.drawWidth) / 2;
    layout.offsetY = settings.alignTop ? layout.pageHeight - layout.drawHeight - margin
                                      : (layout.pageHeight - layout.drawHeight) / 2;
    return layout;
}
