#pragma once
// How many pixels a picture keeps on its page: drawn at a size in points, it has so many
// pixels per inch, and the settings' limit (maxDpi) takes the excess away.
#include "pdf/orientation.h"
#include "pdf/page_layout.h"
#include "pdfwriter/resolution_reader.h"
#include "settings/settings_types.h"

// The size in points at which a picture of shownWidth x shownHeight pixels is drawn on
// its page under settings: the layout's draw rectangle, or, on an image-size page that
// takes the size the file states, that size (shownResolution in the shown axes).
PointSize DrawnPictureSize(const Settings& settings, int shownWidth, int shownHeight,
                           const ImageResolution& shownResolution);

// The pixel size the picture goes into the PDF at, in the shown axes: its own when it has
// no more pixels per inch than settings.maxDpi along either side as drawn (or maxDpi is
// 0), else its own scaled down by the one factor that brings the denser side to maxDpi,
// aspect kept, each side rounded to the nearest pixel and at least 1. A picture never
// gains pixels.
ImageSize EmbeddedPictureSize(const Settings& settings, int shownWidth, int shownHeight,
                              const ImageResolution& shownResolution);
