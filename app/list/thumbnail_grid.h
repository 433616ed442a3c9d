#pragma once
// The grid of thumbnails: a second view of the file list's entries, in their order. The
// list box stays the one holder of the selection, the current entry (its caret) and of
// what is in view (its top index), hidden while the grid shows: the grid reads them to
// paint and writes them on a click, a key or a scroll, so every command that works on
// the list box works on what the grid shows, undo's record of the view included.
#include <windows.h>

#include "pdf/assemble.h"

struct ThumbnailPool;

// Makes the grid, hidden, as control IDC_THUMBNAIL_GRID of listBox's parent, over the
// list box's place and after it in the tab order, in the parent's font, its pictures
// thumbSize pixels square. list is what listBox lists; both outlive the grid. The grid
// tells the parent what the list box would: a click or a key that changes the
// selection comes as LBN_SELCHANGE from the list box, a drag's end as
// MSG_MOVE_SELECTION, the context menu as WM_CONTEXTMENU for the grid. Its pictures come
// from a pool of workers started when it first shows. Null when it cannot be made.
HWND CreateThumbnailGrid(HWND listBox, const SourceList& list, int thumbSize);

// After the entries or the selection changed, or before the grid comes into view: it
// shows them anew, scrolled as little as shows the current entry when that moved; with
// fromListTop, scrolled to the list box's first entry in view instead (a view brought
// back by undo, or the list of names giving way to the grid).
void FollowList(HWND grid, bool fromListTop);

// The pictures' size in pixels, within 64..256; the first cell in view stays in view.
void SetGridThumbSize(HWND grid, int size);
int GridThumbSize(HWND grid);

// Where a drop at point (client coordinates of the grid) lands, as GridGapAt
// (grid_layout.h) says; the end of the list outside the client area.
int GridDropIndexAt(HWND grid, POINT point);
// Where WM_CONTEXTMENU's screenPoint opens the list's menu over the grid, in screen
// coordinates: at the pointer, where a click on a cell that is not selected selects it
// alone first, or, for the keyboard's -1, -1, under the current entry's cell.
POINT GridMenuPoint(HWND grid, LPARAM screenPoint);
// The grid's thumbnails; null before it first showed.
ThumbnailPool* GridThumbnailPool(HWND grid);
