#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/main_state.h"

// Makes the main window from IDD_MAIN, hidden, with state as its record: set up at
// WM_INITDIALOG (the list, the thumbnail box, the hidden preview window, the settings
// and the window's place from the file beside the program, the status line), saved and
// taken down at WM_CLOSE, which destroys the dialog; its destruction waits for the
// workers still walking or measuring and posts the quit message (code 0). state must
// outlive the dialog. Null when the dialog cannot be made. A drop on the window lands by
// the entry under the point (DragQueryPoint), its files becoming the selection.
HWND CreateMainDialog(HINSTANCE instance, MainState& state);

// Adds a drop's files and folders to the end of the list as a drop on the window
// does, here and now: files in the drop's order, folders walked; the output name is
// emptied and then named after the drop's first folder. Releases the drop handle.
void AddDroppedItems(MainState& state, HDROP drop);
// Adds paths (files and folders, the program's command line) to the end of the list
// as a drop of them on the window does, its folders walked on a worker when the walk
// takes long.
void AddStartPaths(MainState& state, const std::vector<std::wstring>& paths);
