#pragma once
// The list's order changed as a whole, and the view around it: which items are selected,
// where the focus rectangle is and which item is at the top.
#include <windows.h>

#include <cstddef>
#include <vector>

#include "app/list/file_list.h"

// What the list box shows of its items besides their texts.
struct ListView {
    std::vector<int> selected;   // ascending
    int caret = 0;               // the item with the focus rectangle
    int top = 0;                 // the first item shown
};

ListView ReadListView(HWND listBox);

// Makes entries the list, and their texts the list box's items, in one batch with the
// redraw off; then selects, puts the focus rectangle and scrolls as view says (indices
// past the end are left out or brought back to the last item) and lets the list box
// scroll sideways as far as its widest name.
void ShowEntries(HWND listBox, SourceList& list, SourceList entries, const ListView& view);

// Puts the entries in a new order: entry i of the new list is entry order[i] of the old
// one (order holds each index once). The selection and the focus rectangle follow their
// entries; the first item shown stays where it was.
void ReorderEntries(HWND listBox, SourceList& list, const std::vector<size_t>& order);

// Moves the selected entries as BlockMoveOrder (file_list.h) does; they stay selected. Nothing
// changes when nothing is selected or the block would land where it is.
void MoveSelectionTo(HWND listBox, SourceList& list, size_t gap);

// Selects item, alone or beside the selection there is, and gives it the focus
// rectangle and the anchor of a Shift+click; the list box's parent hears of it as of a
// click (LBN_SELCHANGE).
void SelectItem(HWND listBox, int item, bool alone);
