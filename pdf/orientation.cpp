#include "pdf/orientation.h"

namespace {

// Where a point (s, t) of the stored image's unit square lands in the draw
// rectangle, as fractions of its sides: s' = xs*s + xt*t + x0, t' = ys*s + yt*t + y0.
// Image space has t upwards, so the stored top row lies along t = 1.
struct UnitMap {
    int xs, xt, x0;
    int ys, yt, y0;
};

// Row 0 of the stored image is shown at the top (1..4) or at a side (5..8).
constexpr UnitMap kMaps[9] = {
    {1, 0, 0, 0, 1, 0},     // unused
    {1, 0, 0, 0, 1, 0},     // 1 as stored
    {-1, 0, 1, 0, 1, 0},    // 2 mirrored left to right
    {-1, 0, 1, 0, -1, 1},   // 3 turned half round
    {1, 0, 0, 0, -1, 1},    // 4 mirrored top to bottom
    {0, -1, 1, -1, 0, 1},   // 5 mirrored about the top-left to bottom-right diagonal
    {0, 1, 0, -1, 0, 1},    // 6 turned a quarter clockwise
    {0, 1, 0, 1, 0, 0},     // 7 mirrored about the other diagonal
    {0, -1, 1, 1, 0, 0},    // 8 turned a quarter anticlockwise
};

// Each orientation as the 2 x 2 matrix it applies to the stored picture's coordinates
// (x right, y down) to show it: a b / c d.
struct Turn2x2 {
    int a, b, c, d;
};
constexpr Turn2x2 kOrientationMatrices[9] = {
    {1, 0, 0, 1},                                          // unused
    {1, 0, 0, 1},   {-1, 0, 0, 1},  {-1, 0, 0, -1}, {1, 0, 0, -1},   // 1..4
    {0, 1, 1, 0},   {0, -1, 1, 0},  {0, -1, -1, 0}, {0, 1, -1, 0},   // 5..8
};

int Known(int orientation)
{
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

}  // namespace

ImageSize DisplayedImageSize(int orientation, int width, int height)
{
    if (Known(orientation) >= 5)
        return {height, width};
    return {width, height};
}

ImageMatrix OrientedImageMatrix(int orientation, const PageLayout& layout)
{
    const UnitMap& map = kMaps[Known(orientation)];
    const double width = layout.drawWidth;
    const double height = layout.drawHeight;
    return {width * map.xs,  height * map.ys, width * map.xt, height * map.yt,
            layout.offsetX + width * map.x0, layout.offsetY + height * map.y0};
}

int TurnOrientation(int orientation, int quarterTurns)
{
    Turn2x2 shown = kOrientationMatrices[Known(orientation)];
    // One quarter turn clockwise maps (x, y) to (-y, x).
    for (int turn = 0; turn < ((quarterTurns % 4) + 4) % 4; ++turn)
        shown = {-shown.c, -shown.d, shown.a, shown.b};
    for (int candidate = 1; candidate <= 8; ++candidate) {
        const Turn2x2& m = kOrientationMatrices[candidate];
        if (m.a == shown.a && m.b == shown.b && m.c == shown.c && m.d == shown.d)
            return candidate;
    }
    return 1;
}
