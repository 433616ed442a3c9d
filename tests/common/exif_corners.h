#pragma once
// The EXIF orientations by their definition: where the stored image's row 0 and
// column 0 are shown, and so where three of its corners end up once shown upright.

enum Corner { TL, TR, BL, BR };

struct CornerCase {
    int orientation;
    Corner storedTopLeft, storedTopRight, storedBottomLeft;   // where each is shown
};

// Orientation: row 0 shown at / column 0 shown at.
constexpr CornerCase kExifCorners[] = {
    {1, TL, TR, BL},   // top / left
    {2, TR, TL, BR},   // top / right
    {3, BR, BL, TR},   // bottom / right
    {4, BL, BR, TL},   // bottom / left
    {5, TL, BL, TR},   // left / top
    {6, TR, BR, TL},   // right / top
    {7, BR, TR, BL},   // right / bottom
    {8, BL, TL, BR},   // left / bottom
};
