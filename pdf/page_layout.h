#pragma once
// Page size and image placement for one page, in PDF points (origin lower left).
#include "settings/settings_types.h"

struct PageLayout {
    int pageWidth;
    int pageHeight;
    int drawWidth;
    int drawHeight;
    int offsetX;   // lower-left corner of the drawn image
    int offsetY;
};

// A paper's sides in points, as it stands upright.
struct PaperPoints {
    int shortSide;
    int longSide;
};
PaperPoints PaperSizePoints(PaperSize paper);

// The layout of an image of width x height pixels under the settings' five page flags, on
// the paper they choose.
PageLayout ComputePageLayout(const Settings& settings, int width, int height);
