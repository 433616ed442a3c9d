#pragma once
// The file list: a list box and the source list it shows, always in step. Item i of the
// list box shows the file name of entry i.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// Full paths of the source files in page order.
using SourceList = std::vector<std::wstring>;

// The dropped paths, whatever their kind, in the drop's order, each taken whole at any
// length. Releases the drop handle.
std::vector<std::wstring> TakeDroppedPaths(HDROP drop);
// Appends paths to list and their names to listBox; the list box then scrolls
// sideways as far as its widest name.
void AppendEntries(HWND listBox, SourceList& list, const std::vector<std::wstring>& paths);
// Move each selected item one place; a selection touching the edge moves nothing. The
// focus rectangle stays on the entry it was on.
void MoveSelectionUp(HWND listBox, SourceList& list);
void MoveSelectionDown(HWND listBox, SourceList& list);
// Deletes the selected entries; the entry that takes the first one's place (else the
// new last) becomes the selected one with the focus rectangle. With none selected,
// deletes all entries.
void DeleteSelection(HWND listBox, SourceList& list);
void SelectAll(HWND listBox);
// The entry with the list box's focus rectangle, which in this extended-selection list
// need not be selected; empty when the list is.
std::wstring CurrentEntryPath(HWND listBox, const SourceList& list);
