#pragma once
#include <windows.h>
#include <shellapi.h>

#include "app/main_state.h"

// Makes the main window from IDD_MAIN, hidden, with state as its record: set up at
// WM_INITDIALOG (the list, the thumbnail box, the hidden preview window, the settings
// from the file beside the program), saved and taken down at WM_CLOSE, which destroys
// the dialog; its destruction posts the quit message (code 0). state must outlive the
// dialog. Null when the dialog cannot be made.
HWND CreateMainDialog(HINSTANCE instance, MainState& state);

// Adds a drop's files and folders to the end of the list as a drop on the window
// does: files in the drop's order, folders walked; the output name is emptied and
// then named after the drop's first folder. Releases the drop handle.
void AddDroppedItems(MainState& state, HDROP drop);
