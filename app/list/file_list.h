#pragma once
// The file list: a list box and the source list it shows, always in step. Item i of the
// list box shows the file name of entry i.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "pdf/assemble.h"

// The dropped paths, whatever their kind, in the drop's order, each taken whole at any
// length. Releases the drop handle.
std::vector<std::wstring> TakeDroppedPaths(HDROP drop);
// What a batch of new entries shows in the list box, made ahead, on any thread with
// COM: their texts, in order, the pages each gives (a TIFF's count, read from the file;
// 1 for any other) and the width in pixels of the widest text in the list's font.
struct EntryTexts {
    std::vector<std::wstring> texts;
    std::vector<unsigned> pageCounts;
    LONG widest = 0;
};
// The texts of paths as new entries, measured in font (the list box's, ListFont).
EntryTexts MakeEntryTexts(const std::vector<std::wstring>& paths, HFONT font);
// The list box's font, which stays while the list box does.
HFONT ListFont(HWND listBox);
// Inserts paths, without a turn, into list and their names into listBox before entry
// index (at the end for an index past it or negative), in one batch the list box paints
// once; they become the selection, the first of them the current entry, scrolled into
// view. The list box then scrolls sideways as far as its widest name. Nothing changes
// for no paths. texts are the paths' own, made by MakeEntryTexts.
void InsertEntries(HWND listBox, SourceList& list, int index,
                   const std::vector<std::wstring>& paths, const EntryTexts& texts);
// Where a drop at point (client coordinates of listBox) lands, as an index to insert
// before: over an entry's upper half that entry's, over its lower half the next one's;
// the end of the list below the last entry, outside the list box's client area or for
// an empty list.
int DropIndexAt(HWND listBox, POINT point);
// The same for a pointer at client height y, as a drag within the list shows it: above
// the list the first entry shown.
int GapAt(HWND listBox, int y);

// The order, as ReorderEntries (list_order.h) takes it, that takes the entries at selected (ascending
// indices below count) out and puts them back as one block, in their order, at gap:
// where the space before entry gap was, or at the end for gap == count.
std::vector<size_t> BlockMoveOrder(size_t count, const std::vector<int>& selected, size_t gap);
// Move each selected item one place; a selection touching the edge moves nothing. The
// focus rectangle stays on the entry it was on.
void MoveSelectionUp(HWND listBox, SourceList& list);
void MoveSelectionDown(HWND listBox, SourceList& list);
// Moves the selected entries, in their order, to the top or to the end of the list; they
// stay selected and the focus rectangle stays on the entry it was on. Nothing moves
// without a selection.
void MoveSelectionToTop(HWND listBox, SourceList& list);
void MoveSelectionToEnd(HWND listBox, SourceList& list);
// Deletes the selected entries; the entry that takes the first one's place (else the
// new last) becomes the selected one with the focus rectangle. With none selected,
// deletes all entries.
void DeleteSelection(HWND listBox, SourceList& list);
// Many items change at once: while this lives the list box neither paints nor updates
// its scroll bars; at its end it paints once.
class RedrawOff {
public:
    explicit RedrawOff(HWND listBox) : listBox_(listBox)
    {
        SendMessageW(listBox_, WM_SETREDRAW, FALSE, 0);
    }
    ~RedrawOff()
    {
        SendMessageW(listBox_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(listBox_, nullptr, TRUE);
    }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    HWND listBox_;
};

void SelectAll(HWND listBox);
// The selected indices in ascending order; empty when nothing is selected.
std::vector<int> GetSelectedIndices(HWND listBox);
// Lets the list box scroll sideways as far as its widest item text.
void UpdateHorizontalExtent(HWND listBox);
// Turns the selected entries by quarterTurns quarter turns clockwise (negative:
// counter-clockwise) on top of their turns; their items show the new turns and stay
// selected.
void TurnSelection(HWND listBox, SourceList& list, int quarterTurns);
// What the list box shows for entry: the file name, then its page count when above 1,
// as " [3 ページ]", then its turn, clockwise, as " [90°]", " [180°]" or " [270°]"
// (nothing without one).
std::wstring EntryText(const SourceEntry& entry);
