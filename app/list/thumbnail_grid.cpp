/*
 * Shows a list's entries as a scrolling grid of thumbnails beside a list box that stays the holder
 * of selection, caret and anchor. Keys and mouse presses change the list box by messages, then the
 * grid works out its first row again, sets the scroll bar, asks a thumbnail pool for the pictures
 * in view and repaints. The pool's message brings finished pictures back, repaints their cells and
 * renews the request. Layout is measured afresh at each use, so a first cell to be kept must be
 * worked out before measuring, which overwrites the row and the columns.
 */
#include "app/list/thumbnail_grid.h"

#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/list/file_list.h"
#include "app/list/grid_layout.h"
#include "app/list/list_drag.h"
#include "app/list/list_order.h"
#include "app/list/thumbnail_pool.h"
#include "app/messages.h"
#include "platform/handles.h"
#include "resources/resource.h"

namespace {

constexpr wchar_t kGridClass[] = L"QuirewickThumbnailGrid";
// The pictures kept: at 256 px a picture may take 750 KB (a JPEG's DCT scale covers
// the cell), and a maximised screen and the one ahead want about 40 of them.
constexpr size_t kCacheBytes = 32u << 20;
// Each worker holds a decode in memory: with more than these, scrolling through 5,000
// photos at 256 px took the program past 96 MB above its start.
constexpr unsigned kMostWorkers = 6;
constexpr UINT_PTR kScrollTimerId = 1;
constexpr UINT kScrollInterval = 120;  // milliseconds a row, while a drag is near an edge

constexpr COLORREF kSelectedFill = RGB(204, 232, 255);
constexpr COLORREF kSelectedFrame = RGB(153, 209, 255);
constexpr COLORREF kPlaceholder = RGB(238, 238, 238);
constexpr COLORREF kFailedFill = RGB(255, 235, 235);
constexpr COLORREF kFailedMark = RGB(200, 0, 0);
constexpr COLORREF kBandFrame = RGB(0, 102, 204);

// One press of the left button, from the press to the release: a drag of the selection
// from a cell, or a rubber band from empty space.
struct Press {
    // Chooses which fields count: gap for a drag of cells, now and kept for a band.
    bool band = false;
    bool moved = false;            // past the drag distance
    POINT start = {};              // client coordinates at the press
    int startRow = 0;              // the first row in view at the press
    int gap = -1;                  // the drag's insertion mark; -1 for none
    POINT now = {};                // the pointer, for the band
    std::vector<int> kept;         // the band's: selected before it, kept with Ctrl
};

// One per window, made by CreateThumbnailGrid, reached through the window's user data and deleted
// at WM_NCDESTROY.
struct Grid {
    HWND window = nullptr;
    HWND listBox = nullptr;
    // Borrowed from the creator, so the list must outlive the window and stay at its address.
    const SourceList* list = nullptr;
    // Null until the window is first shown and again from WM_DESTROY on, so each use checks it.
    std::unique_ptr<ThumbnailPool> pool;
    int thumbSize = kLargeThumbs;
    int topRow = 0;
    int columns = 1;           // as last laid out, to keep the first cell across a resize
    int shownCaret = -1;       // the caret the grid last showed
    int scrollDirection = 1;   // the last scroll's: 1 down, -1 up
    int wheelDelta = 0;        // a wheel's turn not yet a whole notch
    int textHeight = 16;
    HFONT font = nullptr;
    Press press;
    bool pressing = false;
    OwnedBitmap back;          // the paint's buffer, as large as the client area
    SIZE backSize = {};
};

// Null while CreateWindowExW still runs and again after WM_NCDESTROY; callers treat that as no
// grid.
Grid* GridOf(HWND window)
{
    return reinterpret_cast<Grid*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

int ListCount(const Grid& grid)
{
    return int(SendMessageW(grid.listBox, LB_GETCOUNT, 0, 0));
}

int ListCaret(const Grid& grid)
{
    return int(SendMessageW(grid.listBox, LB_GETCARETINDEX, 0, 0));
}

SIZE ClientSize(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// Measuring also writes the row and the columns back to the grid, which is why grid is not const.
// Whoever needs the columns of the previous layout must read them before this call.
GridGeometry Geometry(Grid& grid)
{
    GridGeometry geometry = MeasureGrid(grid.thumbSize, grid.textHeight, ClientSize(grid.window),
                                        ListCount(grid), grid.topRow);
    grid.topRow = geometry.topRow;
    grid.columns = geometry.columns;
    return geometry;
}

// The size belongs to the key, so a picture made for another cell size is not found under it. The
// quarter turns do not: they are applied when the cell is drawn, and turning an entry needs no new
// decode.
ThumbnailKey KeyOf(const Grid& grid, int index)
{
    return {(*grid.list)[size_t(index)].path, grid.thumbSize};
}

// The cells in view first, then a screen ahead in the direction of the last scroll.
void WantCellsInView(Grid& grid)
{
    // Its own style, not IsWindowVisible: the grid that shows in a window not shown yet
    // wants its pictures all the same.
    if (!grid.pool || !(GetWindowLongPtrW(grid.window, GWL_STYLE) & WS_VISIBLE))
        return;
    const GridGeometry geometry = Geometry(grid);
    // The list box and the list are counted separately; the smaller count keeps KeyOf within the
    // list while the two differ.
    const int count = std::min(geometry.count, int(grid.list->size()));
    const int first = geometry.topRow * geometry.columns;
    const int screen = geometry.shownRows * geometry.columns;
    std::vector<ThumbnailKey> wanted;
    const auto want = [&](int from, int to) {
        // Clipped at both ends: with 25 entries, first 10 and a screen of 20, the view gives 10 to
        // 24 and the screen ahead gives nothing.
        for (int index = std::max(0, from); index < std::min(count, to); ++index)
            wanted.push_back(KeyOf(grid, index));
    };
    want(first, first + screen);
    if (grid.scrollDirection > 0) {
        want(first + screen, first + 2 * screen);
    } else {
        // Backwards, so that the cells nearest the view are asked for first: with first 40 and a
        // screen of 20, 39 down to 20.
        for (int index = first - 1; index >= std::max(0, first - screen); --index)
            wanted.push_back(KeyOf(grid, index));
    }
    WantThumbnails(*grid.pool, wanted);
}

// The list box keeps the grid's first cell in view as its own, so that undo's record of
// the view and the list of names see what the grid shows.
void ShowRows(Grid& grid, const GridGeometry& geometry)
{
    SendMessageW(grid.listBox, LB_SETTOPINDEX, geometry.topRow * geometry.columns, 0);
    SCROLLINFO scroll = {};
    scroll.cbSize = sizeof scroll;
    // SIF_DISABLENOSCROLL greys the bar when all rows fit. Hiding it would widen the client area,
    // and with it perhaps change the columns and the rows that made it vanish.
    scroll.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    // The range is inclusive and the page is taken off by the system: 10 rows with 3 full ones in
    // view give nMax 9 and nPage 3, so the thumb stops at row 7.
    scroll.nMax = std::max(0, GridRows(geometry) - 1);
    scroll.nPage = UINT(geometry.fullRows);
    scroll.nPos = geometry.topRow;
    SetScrollInfo(grid.window, SB_VERT, &scroll, TRUE);
    InvalidateRect(grid.window, nullptr, FALSE);
    WantCellsInView(grid);
}

// Callers pass rows below 0 or past the end unchecked, as a line up from row 0 gives -1. The row
// Geometry returns is the one compared with the old one and shown.
void ScrollToRow(Grid& grid, int row)
{
    const int before = grid.topRow;
    grid.topRow = row;
    const GridGeometry geometry = Geometry(grid);
    if (geometry.topRow == before)
        return;
    grid.scrollDirection = geometry.topRow > before ? 1 : -1;
    ShowRows(grid, geometry);
}

// The columns do not depend on the first row in view: the list box's first entry in
// view is read against them.
void FollowGridList(Grid& grid, bool fromListTop)
{
    GridGeometry geometry = Geometry(grid);
    if (fromListTop) {
        // Entry 17 at the top with 5 columns gives row 3, which begins with entry 15; ShowRows
        // then sets the list box's top to 15 as well.
        grid.topRow = int(SendMessageW(grid.listBox, LB_GETTOPINDEX, 0, 0)) / geometry.columns;
        geometry = Geometry(grid);
    }
    const int caret = ListCaret(grid);
    // Scrolls to the caret only when it has moved since the last call. Otherwise a mere refresh
    // would pull a view that the user had scrolled away back to the caret.
    if (!fromListTop && caret != grid.shownCaret && caret >= 0 && caret < geometry.count) {
        grid.topRow = TopRowShowing(geometry, caret / geometry.columns);
        geometry = Geometry(grid);
    }
    // Kept in both cases, so that after following the list's top the next call does not take the
    // same caret for a moved one.
    grid.shownCaret = caret;
    ShowRows(grid, geometry);
}

// What the list box's parent hears when the user changes the selection in the list.
void NotifySelectionChange(const Grid& grid)
{
    // A list box sends no LBN_SELCHANGE for changes made by messages, so the grid sends it in its
    // name. SendMessageW returns only after the parent has handled it.
    SendMessageW(GetParent(grid.window), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(grid.listBox), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(grid.listBox));
}

void SelectRange(HWND listBox, int from, int to, bool keepOthers)
{
    // An index of -1 makes LB_SETSEL act on every item.
    if (!keepOthers)
        SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    // LB_SELITEMRANGEEX deselects when the first index is above the last, hence the ordering: from
    // 7 to 3 selects 3 to 7 and leaves the caret on 3. No anchor is set here, so callers can
    // extend again from the one they had.
    SendMessageW(listBox, LB_SELITEMRANGEEX, std::min(from, to), std::max(from, to));
    SendMessageW(listBox, LB_SETCARETINDEX, to, FALSE);
}

void ToggleItem(HWND listBox, int item)
{
    // LB_GETSEL gives -1 for an index it does not have, so only a value above 0 counts as
    // selected.
    const bool selected = SendMessageW(listBox, LB_GETSEL, item, 0) > 0;
    SendMessageW(listBox, LB_SETSEL, !selected, item);
    SendMessageW(listBox, LB_SETANCHORINDEX, item, 0);
    SendMessageW(listBox, LB_SETCARETINDEX, item, FALSE);
}

// The picture turned by quarterTurns clockwise, fitted and centred in square.
void DrawTurnedPicture(HDC dc, const RECT& square, HBITMAP bitmap, int quarterTurns)
{
    // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section; its pixels can
    // be read in place. For other bitmaps nothing is drawn.
    DIBSECTION section = {};
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits ||
        section.dsBm.bmBitsPixel != 32)
        return;
    const int width = section.dsBm.bmWidth;
    const int height = std::abs(section.dsBm.bmHeight);
    const auto* source = static_cast<const uint32_t*>(section.dsBm.bmBits);
    // In C++ the remainder of a negative number is negative: -1 % 4 is -1, and adding 4 before the
    // second remainder gives 3, a quarter turn to the left.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    // Declared outside the branch because source points into it until StretchDIBits has run.
    std::vector<uint32_t> turned;
    int turnedWidth = width;
    int turnedHeight = height;
    if (turns != 0) {
        if (turns % 2 != 0)
            std::swap(turnedWidth, turnedHeight);
        turned.resize(size_t(width) * size_t(height));
        // Each source pixel is sent to its new place. In a picture 3 wide and 2 high turned once,
        // the top left pixel (0,0) goes to (1,0), the top right of the 2 by 3 result, and (2,1)
        // goes to (0,2), its bottom left. Turned three times, (0,0) goes to (0,2).
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int toX = width - 1 - x, toY = height - 1 - y;   // 180°
                if (turns == 1) {
                    toX = height - 1 - y;
                    toY = x;
                } else if (turns == 3) {
                    toX = y;
                    toY = width - 1 - x;
                }
                turned[size_t(toY) * size_t(turnedWidth) + size_t(toX)] =
                    source[size_t(y) * size_t(width) + size_t(x)];
            }
        }
        source = turned.data();
    }
    // The pool's picture covers the square and may be larger: fitted here, never enlarged.
    const int side = square.right - square.left;
    int fittedWidth = turnedWidth;
    int fittedHeight = turnedHeight;
    // The longer side becomes side and the other follows in proportion: 200 by 100 in a square of
    // 96 becomes 96 by 48, set 24 pixels down. A very thin picture, such as 5000 by 10, would
    // round to no height at all, so 1 pixel is the least.
    if (turnedWidth > side || turnedHeight > side) {
        const bool wide = turnedWidth >= turnedHeight;
        fittedWidth = wide ? side : std::max(1, MulDiv(turnedWidth, side, turnedHeight));
        fittedHeight = wide ? std::max(1, MulDiv(turnedHeight, side, turnedWidth)) : side;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = turnedWidth;
    // A negative height tells GDI that the first row in memory is the top one, the order in which
    // the turn above reads and writes the rows.
    info.bmiHeader.biHeight = -turnedHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    const int left = square.left + (side - fittedWidth) / 2;
    const int top = square.top + (side - fittedHeight) / 2;
    SetStretchBltMode(dc, HALFTONE);
    // GDI wants the brush origin set again after HALFTONE is chosen, or its brushes may be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, left, top, fittedWidth, fittedHeight, 0, 0, turnedWidth, turnedHeight,
                  source, &info, DIB_RGB_COLORS, SRCCOPY);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    // The stock DC brush takes its colour from the device context, so there is no brush to create
    // or delete for each fill.
    SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    SetDCBrushColor(dc, colour);
    FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A file that gives no page: a red cross on pale red, framed, where its picture would be.
void DrawFailedMark(HDC dc, const RECT& square)
{
    FillSolid(dc, square, kFailedFill);
    FrameSolid(dc, square, kFailedMark);
    const int side = (square.right - square.left) / 3;
    const int centreX = (square.left + square.right) / 2;
    const int centreY = (square.top + square.bottom) / 2;
    // Declared before selectedPen and so destroyed after it: a pen must not be deleted while it is
    // selected in a device context.
    const OwnedHandle<GdiObjectTraits<HPEN>> pen(
        CreatePen(PS_SOLID, std::max(2, side / 8), kFailedMark));
    const SelectedObject selectedPen(dc, pen.get());
    MoveToEx(dc, centreX - side / 2, centreY - side / 2, nullptr);
    LineTo(dc, centreX + side / 2, centreY + side / 2);
    MoveToEx(dc, centreX + side / 2, centreY - side / 2, nullptr);
    LineTo(dc, centreX - side / 2, centreY + side / 2);
}

// The file name on the first line, cut with an ellipsis, and the marks the list shows
// ([3 ページ], [90°]) on the second.
void DrawCellText(HDC dc, const Grid& grid, const RECT& cell, int textTop, const SourceEntry& entry)
{
    const std::wstring name = PathFindFileNameW(entry.path.c_str());
    // The name is cut off by its length, which relies on EntryText beginning with this same file
    // name. A text shorter than the name would make substr throw.
    std::wstring marks = EntryText(entry).substr(name.size());
    if (!marks.empty() && marks.front() == L' ')
        marks.erase(0, 1);
    RECT line = {cell.left + kCellPadding / 2, textTop, cell.right - kCellPadding / 2,
                 textTop + grid.textHeight};
    // DT_NOPREFIX keeps an ampersand in a file name as it is instead of underlining the letter
    // after it.
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    DrawTextW(dc, name.c_str(), int(name.size()), &line, format);
    OffsetRect(&line, 0, grid.textHeight);
    if (!marks.empty())
        DrawTextW(dc, marks.c_str(), int(marks.size()), &line, format);
}

void DrawCell(HDC dc, Grid& grid, const GridGeometry& geometry, int index, bool focused)
{
    const RECT cell = CellRect(geometry, index);
    const bool selected = SendMessageW(grid.listBox, LB_GETSEL, index, 0) > 0;
    if (selected) {
        FillSolid(dc, cell, kSelectedFill);
        FrameSolid(dc, cell, kSelectedFrame);
    }
    const RECT square = {cell.left + kCellPadding, cell.top + kCellPadding,
                         cell.left + kCellPadding + grid.thumbSize,
                         cell.top + kCellPadding + grid.thumbSize};
    const SourceEntry& entry = (*grid.list)[size_t(index)];
    // Three outcomes: no record yet, or no pool, draws the grey placeholder; a record marked
    // failed or without a bitmap draws the red mark; otherwise the picture is drawn.
    const Thumbnail* picture = grid.pool ? FindThumbnail(*grid.pool, KeyOf(grid, index)) : nullptr;
    if (!picture)
        FillSolid(dc, square, kPlaceholder);
    else if (picture->failed || !picture->bitmap)
        DrawFailedMark(dc, square);
    else
        DrawTurnedPicture(dc, square, picture->bitmap, entry.quarterTurns);
    DrawCellText(dc, grid, cell, square.bottom + kCellPadding, entry);
    // The caret is outlined only while the grid has the keyboard focus, one pixel inside the cell
    // so that the frame of a selected cell stays visible.
    if (focused && index == ListCaret(grid)) {
        RECT focus = cell;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

RECT BandRect(const Grid& grid, const GridGeometry& geometry)
{
    // The press point is tied to the cells, not the window, so it moves as the grid scrolls.
    // Pressed at y 50 with row 4 on top and row 6 on top now, at 120 pixels a row, the shift is
    // -240 and the band starts at y -190, above the view.
    const int shift = (grid.press.startRow - geometry.topRow) * geometry.cellHeight;
    RECT band = {std::min(grid.press.start.x, grid.press.now.x),
                 std::min(grid.press.start.y + shift, grid.press.now.y),
                 std::max(grid.press.start.x, grid.press.now.x),
                 std::max(grid.press.start.y + shift, grid.press.now.y)};
    return band;
}

void PaintGrid(HDC dc, Grid& grid, const RECT& dirty)
{
    // The background is filled everywhere but only cells that meet dirty are drawn. That is
    // enough, because OnPaint copies just the paint rectangle out of the buffer, and without a
    // buffer the paint's own clipping has the same effect.
    const GridGeometry geometry = Geometry(grid);
    RECT client = {};
    GetClientRect(grid.window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const SelectedObject selectedFont(dc, grid.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const bool focused = GetFocus() == grid.window;
    const int count = std::min(geometry.count, int(grid.list->size()));
    const int first = geometry.topRow * geometry.columns;
    const int end = std::min(count, first + geometry.shownRows * geometry.columns);
    for (int index = first; index < end; ++index) {
        RECT cell = CellRect(geometry, index);
        RECT overlap = {};
        if (IntersectRect(&overlap, &cell, &dirty))
            DrawCell(dc, grid, geometry, index, focused);
    }
    // The mark waits for the drag distance, so a plain click shows none.
    if (grid.pressing && grid.press.moved && !grid.press.band && grid.press.gap >= 0) {
        const RECT mark = GapMarkRect(geometry, grid.press.gap);
        FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    if (grid.pressing && grid.press.moved && grid.press.band) {
        const RECT band = BandRect(grid, geometry);
        FrameSolid(dc, band, kBandFrame);
    }
}

// Drawn in a buffer first: a cell's picture, text and frame never flicker.
void OnPaint(Grid& grid)
{
    PAINTSTRUCT paint = {};
    const HDC dc = BeginPaint(grid.window, &paint);
    const SIZE size = ClientSize(grid.window);
    // The buffer is kept between paints and made anew only when the client size changes or an
    // earlier attempt failed.
    if (!grid.back || grid.backSize.cx != size.cx || grid.backSize.cy != size.cy) {
        // Made from the window's dc, since a bitmap compatible with a fresh memory dc would be
        // monochrome. So would the one GDI returns for a width or height of 0, hence the minimum
        // of 1.
        grid.back.reset(CreateCompatibleBitmap(dc, std::max(1L, size.cx), std::max(1L, size.cy)));
        grid.backSize = size;
    }
    const MemoryDc buffer(CreateCompatibleDC(dc));
    if (buffer && grid.back) {
        const SelectedObject selected(buffer.get(), grid.back.get());
        PaintGrid(buffer.get(), grid, paint.rcPaint);
        BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
               paint.rcPaint.bottom - paint.rcPaint.top, buffer.get(), paint.rcPaint.left,
               paint.rcPaint.top, SRCCOPY);
    } else {
        // With no buffer to be had the grid is drawn straight to the window: it may flicker, but
        // it shows.
        PaintGrid(dc, grid, paint.rcPaint);
    }
    EndPaint(grid.window, &paint);
}

void InvalidateCell(Grid& grid, const GridGeometry& geometry, int index)
{
    const RECT cell = CellRect(geometry, index);
    InvalidateRect(grid.window, &cell, FALSE);
}

// Each picture that came repaints its cells in view alone.
void OnThumbnailsDecoded(Grid& grid)
{
    if (!grid.pool)
        return;
    const std::vector<ThumbnailKey> made = TakeDecodedThumbnails(*grid.pool);
    const GridGeometry geometry = Geometry(grid);
    const int count = std::min(geometry.count, int(grid.list->size()));
    const int first = geometry.topRow * geometry.columns;
    const int end = std::min(count, first + geometry.shownRows * geometry.columns);
    for (const ThumbnailKey& key : made) {
        // Pictures of the size shown before a change may still arrive; no cell in view uses them.
        if (key.size != grid.thumbSize)
            continue;
        // The loop does not stop at the first match, since the same file may stand in the list
        // more than once.
        for (int index = first; index < end; ++index) {
            if ((*grid.list)[size_t(index)].path == key.path)
                InvalidateCell(grid, geometry, index);
        }
    }
}

// Does nothing when a pool is already there, so it can run at each showing. hardware_concurrency
// may return 0 when it cannot tell, which gives one worker; 4 gives 4 and 16 gives 6.
void StartPool(Grid& grid)
{
    if (!grid.pool)
        grid.pool = StartThumbnailPool(
            grid.window, std::min(kMostWorkers, std::max(1u, std::thread::hardware_concurrency())),
            kCacheBytes);
}

void OnKeyDown(Grid& grid, UINT key)
{
    const GridGeometry geometry = Geometry(grid);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const int caret = ListCaret(grid);
    if (key == VK_SPACE) {
        // The caret has no entry to act on when the list is empty.
        if (caret < 0 || caret >= geometry.count)
            return;
        if (control)
            ToggleItem(grid.listBox, caret);
        else
            SelectItem(grid.listBox, caret, true);
        InvalidateRect(grid.window, nullptr, FALSE);
        NotifySelectionChange(grid);
        return;
    }
    const int target = GridKeyTarget(geometry, caret, key);
    // An arrow at the edge that leads nowhere leaves the selection alone. Home and End go on even
    // from their own target: with several entries selected and the caret on the first, Home still
    // reduces the selection to it.
    if (target < 0 || (target == caret && key != VK_HOME && key != VK_END))
        return;
    if (shift) {
        // The range runs from the anchor, not the caret, so repeated presses with Shift grow or
        // shrink one range. The caret stands in when the anchor is not an entry of the list.
        const int anchor = int(SendMessageW(grid.listBox, LB_GETANCHORINDEX, 0, 0));
        SelectRange(grid.listBox, anchor >= 0 && anchor < geometry.count ? anchor : caret, target,
                    control);
    } else if (control) {
        // Ctrl moves the caret alone and leaves the selection as it is, so that Ctrl and Space can
        // then toggle entries one by one.
        SendMessageW(grid.listBox, LB_SETCARETINDEX, target, FALSE);
    } else {
        // The old selection is cleared first, and the anchor moves along so that a later Shift
        // range starts here.
        SendMessageW(grid.listBox, LB_SETSEL, FALSE, -1);
        SendMessageW(grid.listBox, LB_SETSEL, TRUE, target);
        SendMessageW(grid.listBox, LB_SETANCHORINDEX, target, 0);
        SendMessageW(grid.listBox, LB_SETCARETINDEX, target, FALSE);
    }
    // Scrolling comes before the notice, so the parent finds the list box's top already in line
    // with the grid.
    FollowGridList(grid, false);
    NotifySelectionChange(grid);
}

bool IsKeyForGrid(UINT key)
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_SPACE:
        return true;
    }
    return false;
}

void OnWheel(Grid& grid, WPARAM wParam)
{
    // Fine wheels send parts of a notch, which are added up: three turns of 50 give 50, 100 and
    // 150, the last making one notch and leaving 30. Turning back works alike, as -150 gives -1
    // and leaves -30.
    grid.wheelDelta += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = grid.wheelDelta / WHEEL_DELTA;
    grid.wheelDelta -= notches * WHEEL_DELTA;
    if (notches == 0)
        return;
    // A turn away from the user is positive: with Ctrl it steps the size by that many notches,
    // without it the row goes down in number, towards the start.
    if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL)
        SetGridThumbSize(grid.window, SteppedThumbSize(grid.thumbSize, notches));
    else
        ScrollToRow(grid, grid.topRow - notches);
}

void OnVerticalScroll(Grid& grid, WORD request)
{
    const GridGeometry geometry = Geometry(grid);
    int row = geometry.topRow;
    switch (request) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN: row += 1; break;
    case SB_PAGEUP: row -= geometry.fullRows; break;
    case SB_PAGEDOWN: row += geometry.fullRows; break;
    case SB_TOP: row = 0; break;
    case SB_BOTTOM: row = LastTopRow(geometry); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO scroll = {};
        scroll.cbSize = sizeof scroll;
        // The message itself carries only 16 bits of the position; SCROLLINFO gives the dragged
        // thumb's place in full.
        scroll.fMask = SIF_TRACKPOS;
        GetScrollInfo(grid.window, SB_VERT, &scroll);
        row = scroll.nTrackPos;
        break;
    }
    // Other requests, such as the end of a scroll, move nothing.
    default:
        return;
    }
    ScrollToRow(grid, row);
}

void OnSize(Grid& grid)
{
    // The first cell in view stays in view, whatever the columns become.
    const int firstShown = grid.topRow * grid.columns;
    // This must come after firstShown is taken, since Geometry replaces grid.columns with the new
    // count.
    const GridGeometry before = Geometry(grid);
    // With row 6 of 5 columns on top the first cell is 30; at 4 columns the division gives row 7,
    // cells 28 to 31, which still holds it.
    grid.topRow = firstShown / before.columns;
    ShowRows(grid, Geometry(grid));
}

// Only measures: the text height keeps its former value when the font cannot be measured, and
// nothing is repainted. The font is not owned, so it must live as long as the grid draws with it.
void SetFont(Grid& grid, HFONT font)
{
    grid.font = font;
    const MemoryDc dc(CreateCompatibleDC(nullptr));
    TEXTMETRICW metrics = {};
    if (dc) {
        const SelectedObject selected(dc.get(), font);
        if (GetTextMetricsW(dc.get(), &metrics))
            grid.textHeight = int(metrics.tmHeight);
    }
}

POINT PointerInClient(HWND window)
{
    POINT point = {};
    GetCursorPos(&point);
    ScreenToClient(window, &point);
    return point;
}

bool PastDragDistance(const Press& press, POINT point)
{
    // Each axis is tested by itself against half the system's figure: with a figure of 4, a drag
    // begins at the third pixel.
    return std::abs(point.x - press.start.x) > GetSystemMetrics(SM_CXDRAG) / 2 ||
           std::abs(point.y - press.start.y) > GetSystemMetrics(SM_CYDRAG) / 2;
}

// The cells the band touches become selected, beside those kept.
void SelectBand(Grid& grid, const GridGeometry& geometry)
{
    const RECT band = BandRect(grid, geometry);
    // The selection is built again from nothing at each move, so cells the band has left become
    // unselected, while those in kept come back.
    SendMessageW(grid.listBox, LB_SETSEL, FALSE, -1);
    for (int index : grid.press.kept)
        SendMessageW(grid.listBox, LB_SETSEL, TRUE, index);
    const int firstColumn = std::max(0, int(band.left)) / geometry.cellWidth;
    const int lastColumn = std::min(geometry.columns - 1, int(band.right) / geometry.cellWidth);
    // Rounded down and not towards zero, because the band can begin above the view: -190 at 120
    // pixels a row is row -2, where an integer division would give -1 and lose the row of the
    // press.
    const int firstRow = geometry.topRow + int(std::floor(double(band.top) / geometry.cellHeight));
    const int lastRow = geometry.topRow + int(std::floor(double(band.bottom) / geometry.cellHeight));
    // The band lies wholly to the right of the last column and touches no cell.
    if (firstColumn > lastColumn)
        return;
    // One range a row, cut at the last entry: with 12 entries in 5 columns, the last row holds 10
    // and 11, so a band over columns 1 to 4 selects just 11 there, and one over columns 3 and 4
    // selects nothing.
    for (int row = std::max(0, firstRow); row <= lastRow; ++row) {
        const int from = row * geometry.columns + firstColumn;
        const int to = std::min(geometry.count - 1, row * geometry.columns + lastColumn);
        if (from < geometry.count && from <= to)
            SendMessageW(grid.listBox, LB_SELITEMRANGEEX, from, to);
    }
}

void OnPressMove(Grid& grid, POINT point)
{
    // Once the distance has been passed the press stays a move, even if the pointer returns to its
    // start.
    if (!grid.press.moved && !PastDragDistance(grid.press, point))
        return;
    grid.press.moved = true;
    grid.press.now = point;
    const GridGeometry geometry = Geometry(grid);
    if (grid.press.band)
        SelectBand(grid, geometry);
    else
        grid.press.gap = GridGapAt(geometry, point);
    InvalidateRect(grid.window, nullptr, FALSE);
    // Paints at once: WM_PAINT waits until no other messages are queued, and the band or the mark
    // would lag behind the pointer.
    UpdateWindow(grid.window);
}

// Within a quarter of a row of the top or bottom edge, or beyond it, the grid scrolls a
// row a tick towards that edge.
void OnPressScrollTick(Grid& grid)
{
    if (!grid.press.moved)
        return;
    // The pointer is asked for here because a pointer held still at the edge sends no moves, yet
    // the scrolling must go on.
    const POINT point = PointerInClient(grid.window);
    const GridGeometry geometry = Geometry(grid);
    const SIZE client = ClientSize(grid.window);
    // A row of 120 pixels gives a margin of 30; one of 20 would give 5, so 8 is used.
    const int margin = std::max(8, geometry.cellHeight / 4);
    int row = geometry.topRow;
    if (point.y < margin)
        row -= 1;
    else if (point.y >= client.cy - margin)
        row += 1;
    if (row == geometry.topRow)
        return;
    ScrollToRow(grid, row);
    // After the scroll other cells lie under the same point, so the gap or the band is worked out
    // again.
    OnPressMove(grid, point);
}

// Runs one press from its start to its end and returns how it ended. The handlers hold grid by
// reference and work on grid.press, which keeps its last values afterwards so that the caller can
// read the gap.
PressEnd RunPress(Grid& grid, POINT point, bool band, std::vector<int> kept)
{
    grid.press = Press();
    grid.press.band = band;
    grid.press.start = point;
    grid.press.now = point;
    grid.press.startRow = grid.topRow;
    grid.press.kept = std::move(kept);
    grid.pressing = true;
    PressHandlers handlers;
    handlers.move = [&grid](POINT moved) { OnPressMove(grid, moved); };
    handlers.tick = [&grid] { OnPressScrollTick(grid); };
    // The wheel scrolls the cells under a pointer that has not moved, so the band or the gap must
    // be found again.
    handlers.wheel = [&grid] {
        if (grid.press.moved)
            OnPressMove(grid, PointerInClient(grid.window));
    };
    handlers.moved = [&grid] { return grid.press.moved; };
    // A band ends where the button comes up, wherever that is.
    handlers.dropOutside = band;
    const PressEnd end = TrackPress(grid.window, kScrollTimerId, kScrollInterval, handlers);
    // From here on painting leaves out the mark and the band; the repaint after it removes them
    // from the window.
    grid.pressing = false;
    InvalidateRect(grid.window, nullptr, FALSE);
    return end;
}

// A press on empty space: a rubber band that selects the cells it touches, beside the
// selection with Ctrl; Escape brings the selection back.
void TrackBand(Grid& grid, POINT point, bool control)
{
    // Taken before anything is cleared, as it serves both as what Ctrl keeps and as what a
    // cancelled band restores.
    const std::vector<int> before = GetSelectedIndices(grid.listBox);
    if (!control)
        SendMessageW(grid.listBox, LB_SETSEL, FALSE, -1);
    InvalidateRect(grid.window, nullptr, FALSE);
    const PressEnd end = RunPress(grid, point, true, control ? before : std::vector<int>());
    if (end == PressEnd::cancel) {
        SendMessageW(grid.listBox, LB_SETSEL, FALSE, -1);
        for (int index : before)
            SendMessageW(grid.listBox, LB_SETSEL, TRUE, index);
    }
    // The parent hears of a band once, at its end, and not for each cell the band takes in or
    // leaves.
    NotifySelectionChange(grid);
}

void OnLeftButtonDown(Grid& grid, WPARAM keys, POINT point)
{
    if (GetFocus() != grid.window)
        SetFocus(grid.window);
    const GridGeometry geometry = Geometry(grid);
    const int hit = CellAt(geometry, point);
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool control = (keys & MK_CONTROL) != 0;
    // No cell under the pointer starts a band; TrackBand returns only when that press is over.
    if (hit < 0) {
        TrackBand(grid, point, control);
        return;
    }
    if (shift || control) {
        if (shift) {
            const int anchor = int(SendMessageW(grid.listBox, LB_GETANCHORINDEX, 0, 0));
            SelectRange(grid.listBox, anchor >= 0 && anchor < geometry.count ? anchor : hit, hit,
                        control);
        } else {
            ToggleItem(grid.listBox, hit);
        }
        FollowGridList(grid, false);
        NotifySelectionChange(grid);
        return;
    }
    // A press on a selected cell keeps a selection of several, so that all of them can be dragged.
    // Reducing it to this cell waits until the press has turned out to be a click.
    const bool wasSelected = SendMessageW(grid.listBox, LB_GETSEL, hit, 0) > 0;
    if (!wasSelected || ListCaret(grid) != hit) {
        SelectItem(grid.listBox, hit, !wasSelected);
        FollowGridList(grid, false);
    }
    const PressEnd end = RunPress(grid, point, false, {});
    // Still the gap of the press just ended, since only the next RunPress resets it; -1 means no
    // insertion mark was set.
    const int gap = grid.press.gap;
    // The grid does not reorder anything itself: the parent is sent the gap to move the selection
    // to.
    if (end == PressEnd::drop && gap >= 0)
        SendMessageW(GetParent(grid.window), MSG_MOVE_SELECTION, WPARAM(gap), 0);
    else if (end == PressEnd::click && SendMessageW(grid.listBox, LB_GETSELCOUNT, 0, 0) > 1) {
        SelectItem(grid.listBox, hit, true);
        FollowGridList(grid, false);
    }
}

LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Grid* grid = GridOf(window);
    if (!grid)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        OnPaint(*grid);
        return 0;
    // Claims the erasing as done, because PaintGrid fills the background itself; erasing here
    // first would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        OnSize(*grid);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            // Starting the workers here spares a grid that is never shown from having any.
            StartPool(*grid);
            // Posted, not called: this message arrives before the window has its WS_VISIBLE style,
            // and WantCellsInView would turn back without it.
            PostMessageW(window, MSG_THUMBNAILS_DECODED, 0, 0);
        }
        break;
    case WM_SETFONT:
        SetFont(*grid, reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(grid->font);
    case WM_GETDLGCODE:
        // In a dialog this leaves the arrow keys and characters to the grid instead of moving the
        // focus between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (IsKeyForGrid(UINT(wParam))) {
            OnKeyDown(*grid, UINT(wParam));
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(*grid, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    // Only takes the focus. The release goes to DefWindowProcW, which turns it into
    // WM_CONTEXTMENU.
    case WM_RBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(*grid, wParam);
        return 0;
    case WM_VSCROLL:
        OnVerticalScroll(*grid, LOWORD(wParam));
        return 0;
    case MSG_THUMBNAILS_DECODED:
        if (grid->pool) {
            OnThumbnailsDecoded(*grid);
            // Asks again after each delivery, so the pool's wishes follow the view and the list as
            // they are now. The message posted at the first showing makes the first request by the
            // same way.
            WantCellsInView(*grid);
        }
        return 0;
    case WM_DESTROY:
        // The workers are stopped while the window they report to and the Grid still exist.
        StopThumbnailPool(grid->pool);
        return 0;
    case WM_NCDESTROY:
        // Cleared before the delete, so that GridOf can no longer hand out the freed Grid.
        // WM_NCDESTROY is the last message a window gets.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete grid;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterGridClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    // The class stays registered after a grid is closed, so creating another finds it here;
    // registering it twice would fail.
    if (GetClassInfoExW(instance, kGridClass, &windowClass))
        return true;
    windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GridProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kGridClass;
    return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

// Places the grid over the list box's rectangle but leaves it hidden, as WS_VISIBLE is not among
// its styles. Null when the class or the window cannot be made. The window keeps the address of
// list, not a copy.
HWND CreateThumbnailGrid(HWND listBox, const SourceList& list, int thumbSize)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HWND parent = GetParent(listBox);
    if (!RegisterGridClass(instance))
        return nullptr;
    RECT rect = {};
    GetWindowRect(listBox, &rect);
    // Maps both corners of the rectangle at once, from the screen to the parent's client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    const HWND window = CreateWindowExW(
        WS_EX_CLIENTEDGE, kGridClass, L"", WS_CHILD | WS_TABSTOP | WS_VSCROLL, rect.left,
        rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
        reinterpret_cast<HMENU>(INT_PTR(IDC_THUMBNAIL_GRID)), instance, nullptr);
    if (!window)
        return nullptr;
    auto* grid = new Grid;
    grid->window = window;
    grid->listBox = listBox;
    grid->list = &list;
    grid->thumbSize = std::clamp(thumbSize, kThumbSizes[0], kExtraLargeThumbs);
    // Attached only now, so the messages sent during creation went to DefWindowProcW. Nothing is
    // lost by that, as the layout is measured at each use.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(grid));
    SetFont(*grid, reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0)));
    // Puts the grid right behind the list box in the window order, which is also the order the Tab
    // key follows.
    SetWindowPos(window, listBox, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return window;
}

void FollowList(HWND grid, bool fromListTop)
{
    if (Grid* state = GridOf(grid))
        FollowGridList(*state, fromListTop);
}

void SetGridThumbSize(HWND window, int size)
{
    Grid* grid = GridOf(window);
    size = std::clamp(size, kThumbSizes[0], kExtraLargeThumbs);
    // An unchanged size returns early, so turning the wheel on at either limit repaints nothing.
    if (!grid || size == grid->thumbSize)
        return;
    // Worked out before Geometry replaces the columns, as in OnSize, so that the first cell in
    // view stays in view at the new size.
    const int firstShown = grid->topRow * grid->columns;
    grid->thumbSize = size;
    const GridGeometry geometry = Geometry(*grid);
    grid->topRow = firstShown / geometry.columns;
    ShowRows(*grid, Geometry(*grid));
}

int GridThumbSize(HWND window)
{
    const Grid* grid = GridOf(window);
    return grid ? grid->thumbSize : 0;
}

int GridDropIndexAt(HWND window, POINT point)
{
    Grid* grid = GridOf(window);
    if (!grid)
        return -1;
    const GridGeometry geometry = Geometry(*grid);
    RECT client = {};
    GetClientRect(window, &client);
    // A point outside the client area, the scroll bar included, counts as after the last entry.
    if (!PtInRect(&client, point))
        return geometry.count;
    return GridGapAt(geometry, point);
}

POINT GridMenuPoint(HWND window, LPARAM screenPoint)
{
    POINT point = {GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    Grid* grid = GridOf(window);
    if (!grid)
        return point;
    const GridGeometry geometry = Geometry(*grid);
    // WM_CONTEXTMENU gives -1, -1 when the menu is called from the keyboard. It then opens under
    // the caret's cell if the cell's bottom edge is in view, else at the top left corner of the
    // grid.
    if (point.x == -1 && point.y == -1) {
        point = {0, 0};
        const int caret = ListCaret(*grid);
        const RECT cell = caret >= 0 && caret < geometry.count ? CellRect(geometry, caret) : RECT{};
        const SIZE client = ClientSize(window);
        if (caret >= 0 && caret < geometry.count && cell.bottom > 0 && cell.bottom <= client.cy)
            point = {cell.left, cell.bottom};
        ClientToScreen(window, &point);
        return point;
    }
    POINT client = point;
    ScreenToClient(window, &client);
    const int hit = CellAt(geometry, client);
    // A right click on a cell outside the selection selects that cell first, so the menu acts on
    // what was clicked; on a selected cell the whole selection stays.
    if (hit >= 0 && SendMessageW(grid->listBox, LB_GETSEL, hit, 0) <= 0) {
        SelectItem(grid->listBox, hit, true);
        FollowGridList(*grid, false);
    }
    return point;
}

// The grid keeps ownership: the pointer is null before the first showing and must not be used once
// the window is being destroyed.
ThumbnailPool* GridThumbnailPool(HWND window)
{
    const Grid* grid = GridOf(window);
    return grid ? grid->pool.get() : nullptr;
}
