#pragma once
// Where the grid's cells are: cells of one size in rows, filled left to right and top to
// bottom in the list's order, scrolled by whole rows. No windows: the grid and its tests
// compute every position here.
#include <windows.h>

// The thumbnail sizes Ctrl with the mouse wheel steps through, in pixels, and the
// views' own: 特大アイコン, 大アイコン and 中アイコン.
constexpr int kThumbSizes[] = {64, 80, 96, 128, 160, 192, 224, 256};
constexpr int kExtraLargeThumbs = 256;
constexpr int kLargeThumbs = 160;
constexpr int kMediumThumbs = 96;

// The size one step up (steps > 0) or down from size, within 64..256.
int SteppedThumbSize(int size, int steps);

struct GridGeometry {
    int cellWidth = 1;
    int cellHeight = 1;
    int columns = 1;
    int fullRows = 1;    // rows wholly in view, at least one
    int shownRows = 1;   // rows in view, the last perhaps in part
    int count = 0;       // cells
    int topRow = 0;      // the first row in view
};

// The room around a cell's picture and between the picture and its two lines of text.
constexpr int kCellPadding = 6;

// The grid of count cells whose pictures are thumbSize pixels square, two lines of text
// textHeight high under each, in a client area of client, topRow brought within the
// rows there are.
GridGeometry MeasureGrid(int thumbSize, int textHeight, SIZE client, int count, int topRow);
int GridRows(const GridGeometry& grid);
// The last row that can be the first in view: the end of the list stays at the bottom.
int LastTopRow(const GridGeometry& grid);
// The first row in view after the least scroll that shows row wholly.
int TopRowShowing(const GridGeometry& grid, int row);
// Cell index's rectangle in client coordinates (above or below the client area when
// scrolled away).
RECT CellRect(const GridGeometry& grid, int index);
// The cell under point (client coordinates); -1 on empty space.
int CellAt(const GridGeometry& grid, POINT point);
// Where a drop at point lands, as an index to insert before: over a cell's left half
// that cell's, over its right half the next one's; right of a row's last cell after
// it; above the client area the first cell shown; under the last cell, or anywhere
// without cells, the end.
int GridGapAt(const GridGeometry& grid, POINT point);
// The insertion mark for gap: a thin upright band at the left edge of cell gap, or at
// the right edge of the cell before it when gap starts a row it does not share with
// that cell (the end of the list, or a row's end).
RECT GapMarkRect(const GridGeometry& grid, int gap);
// Where the current entry goes from caret for key, as Explorer moves it: Left and Right
// one place (across rows), Up and Down one row (Down onto the last cell when the row
// under it is shorter), Page Up and Page Down the rows wholly in view (Page Down within
// the last page to the last row, from the last row to the last cell), Home and End the
// first and last. The same caret for any other key and at the edges; -1 for no cells.
int GridKeyTarget(const GridGeometry& grid, int caret, UINT key);
