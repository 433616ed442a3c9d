#pragma once
// The image list: appState.sourceList and the file list box, always in step.
#include <windows.h>
#include <shellapi.h>

// Appends the dropped files and walks the dropped folders; empties appState.outputPath
// and names it after the drop's first folder. Releases the drop handle.
void AddDroppedItems(HDROP drop);
// Appends every file below folder, depth-first, to the list and to listBox.
void AddFolderRecursive(const wchar_t* folder, HWND listBox);
void MoveSelectionUp();
void MoveSelectionDown();
// Deletes the selected entries, or all of them when none is selected.
void DeleteSelection(HWND mainDialog);
void SelectAll();
