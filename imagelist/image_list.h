#pragma once
// The image list: appState.sourceList and the file list box, always in step.
#include <windows.h>
#include <shellapi.h>

// Appends the dropped files, whatever their kind, in the drop's order, and walks the
// dropped folders; empties appState.outputPath and names it after the drop's first
// folder. Paths of any length are taken whole. Releases the drop handle. The list box
// then scrolls sideways as far as its widest name.
void AddDroppedItems(HDROP drop);
// Appends every image file below folder (one whose extension an installed decoder
// claims) to the list and to listBox, depth-first, each folder's files and subfolders
// together in Explorer's name order, at any path length. A link back into a folder
// that the walk is inside is not followed.
void AddFolderRecursive(const wchar_t* folder, HWND listBox);
// Move each selected item one place; a selection touching the edge moves nothing. The
// focus rectangle stays on the entry it was on.
void MoveSelectionUp();
void MoveSelectionDown();
// Deletes the selected entries; the entry that takes the first one's place (else the
// new last) becomes the selected one with the focus rectangle. With none selected,
// deletes all entries.
void DeleteSelection();
void SelectAll();
