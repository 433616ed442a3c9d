#pragma once
#include <windows.h>

// Builds the program's keyboard accelerators (Escape, Delete, Ctrl+Up, Ctrl+Down,
// Ctrl+A, Home; Ctrl+R and Ctrl+L turn the selection, Ctrl+Z and Ctrl+Y undo and redo
// a change to the list, Ctrl+Shift+1, 2, 3 and 5 choose the view of the list). Null
// when the table cannot be made. The table lives until the process ends; nothing
// destroys it.
HACCEL CreateAppAccelerators();

// The main loop's keyboard handling before dispatch. The accelerators come first, on
// behalf of mainWindow, whichever of the program's windows the message is for, except
// Escape for the preview window, which hides the preview and leaves the program
// running. Then mainWindow's dialog keys: Tab and Shift+Tab move through its controls,
// Space and Enter press the focused button. True when the message was consumed.
bool TranslateAppMessage(HWND mainWindow, HACCEL accelerators, MSG* message);

// What the program's message loop does with each message it retrieves: the keyboard
// handling above, then translation and dispatch of what it left.
void DispatchAppMessage(HWND mainWindow, HACCEL accelerators, MSG* message);
