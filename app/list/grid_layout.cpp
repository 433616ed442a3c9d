#include "app/list/grid_layout.h"

#include <algorithm>
#include <iterator>

int SteppedThumbSize(int size, int steps)
{
    const int* const first = std::begin(kThumbSizes);
    const int* const last = std::end(kThumbSizes);
    // A size between two steps steps from the one below it.
    int at = int(std::upper_bound(first, last, size) - first) - 1;
    if (at < 0)
        at = 0;
    return kThumbSizes[std::clamp(at + steps, 0, int(std::size(kThumbSizes)) - 1)];
}

GridGeometry MeasureGrid(int thumbSize, int textHeight, SIZE client, int count, int topRow)
{
    GridGeometry grid;
    grid.cellWidth = thumbSize + 2 * kCellPadding;
    grid.cellHeight = thumbSize + 2 * textHeight + 3 * kCellPadding;
    grid.columns = std::max(1, int(client.cx) / grid.cellWidth);
    grid.fullRows = std::max(1, int(client.cy) / grid.cellHeight);
    grid.shownRows = std::max(1, (int(client.cy) + grid.cellHeight - 1) / grid.cellHeight);
    grid.count = std::max(0, count);
    grid.topRow = std::clamp(topRow, 0, LastTopRow(grid));
    return grid;
}

int GridRows(const GridGeometry& grid)
{
    return (grid.count + grid.columns - 1) / grid.columns;
}

int LastTopRow(const GridGeometry& grid)
{
    return std::max(0, GridRows(grid) - grid.fullRows);
}

int TopRowShowing(const GridGeometry& grid, int row)
{
    int top = grid.topRow;
    if (row < top)
        top = row;
    else if (row >= top + grid.fullRows)
        top = row - grid.fullRows + 1;
    return std::clamp(top, 0, LastTopRow(grid));
}

RECT CellRect(const GridGeometry& grid, int index)
{
    const int row = index / grid.columns - grid.topRow;
    const int column = index % grid.columns;
    const int left = column * grid.cellWidth;
    const int top = row * grid.cellHeight;
    return {left, top, left + grid.cellWidth, top + grid.cellHeight};
}

int CellAt(const GridGeometry& grid, POINT point)
{
    if (point.x < 0 || point.y < 0 || point.x >= grid.columns * grid.cellWidth)
        return -1;
    const int index = (grid.topRow + point.y / grid.cellHeight) * grid.columns +
                      point.x / grid.cellWidth;
    return index < grid.count ? index : -1;
}

int GridGapAt(const GridGeometry& grid, POINT point)
{
    if (point.y < 0)
        return std::min(grid.topRow * grid.columns, grid.count);
    const int row = grid.topRow + point.y / grid.cellHeight;
    const int column = std::max(0, int(point.x)) / grid.cellWidth;
    if (column >= grid.columns)
        return std::min((row + 1) * grid.columns, grid.count);
    const int index = row * grid.columns + column;
    if (index >= grid.count)
        return grid.count;
    const bool rightHalf = (std::max(0, int(point.x)) % grid.cellWidth) * 2 >= grid.cellWidth;
    return rightHalf ? index + 1 : index;
}

RECT GapMarkRect(const GridGeometry& grid, int gap)
{
    constexpr int kHalfWidth = 2;
    // A gap after a row's last cell shows at that cell's right edge, in its row.
    const bool atRowEnd = gap > 0 && (gap % grid.columns == 0 || gap == grid.count);
    const RECT cell = CellRect(grid, atRowEnd ? gap - 1 : gap);
    const int x = atRowEnd ? cell.right : cell.left;
    return {std::max(0, x - kHalfWidth), cell.top + kCellPadding / 2, x + kHalfWidth,
            cell.bottom - kCellPadding / 2};
}

int GridKeyTarget(const GridGeometry& grid, int caret, UINT key)
{
    if (grid.count == 0)
        return -1;
    const int last = grid.count - 1;
    caret = std::clamp(caret, 0, last);
    const int page = grid.fullRows * grid.columns;
    switch (key) {
    case VK_LEFT:
        return std::max(0, caret - 1);
    case VK_RIGHT:
        return std::min(last, caret + 1);
    case VK_UP:
        return caret >= grid.columns ? caret - grid.columns : caret;
    case VK_DOWN:
        if (caret + grid.columns <= last)
            return caret + grid.columns;
        // The row under the caret is shorter: its last cell, as Explorer goes.
        return caret / grid.columns < last / grid.columns ? last : caret;
    case VK_PRIOR:
        return caret >= page ? caret - page : caret % grid.columns;
    case VK_NEXT: {
        if (caret + page <= last)
            return caret + page;
        // Within the last page: the last row, in the same column where it reaches; from
        // the last row, the last cell.
        if (caret / grid.columns == last / grid.columns)
            return last;
        return std::min(last, last / grid.columns * grid.columns + caret % grid.columns);
    }
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    }
    return caret;
}
