#pragma once
// Placing a JPEG whose EXIF orientation asks for a turn or a flip: the size a viewer
// shows, and the image matrix that draws the stored pixels upright on the page.
#include "pdf/page_layout.h"

struct ImageSize {
    int width;
    int height;
};

// The six numbers of an image object's matrix, as FPDFPageObj_Transform takes them.
struct ImageMatrix {
    double a, b, c, d, e, f;
};

// The size of the stored width x height image as shown under orientation (1..8, as
// the EXIF tag gives it; any other value counts as 1): the sides exchanged for 5..8.
ImageSize DisplayedImageSize(int orientation, int width, int height);

// The matrix that maps the stored image's unit square onto layout's draw rectangle,
// turned or flipped so that the picture appears as orientation says it should. The
// layout must have been computed from the displayed size. Orientation 1 gives
// drawWidth, 0, 0, drawHeight, offsetX, offsetY.
ImageMatrix OrientedImageMatrix(int orientation, const PageLayout& layout);

// The orientation (1..8) that shows what orientation shows turned by quarterTurns
// quarter turns clockwise on top (any count, negative ones counter-clockwise); any
// orientation outside 1..8 counts as 1.
int TurnOrientation(int orientation, int quarterTurns);
