#pragma once
#include <windows.h>

// Opens the file list's context menu (the IDM_LIST_MENU resource) for WM_CONTEXTMENU's
// screenPoint: at the pointer, where a click on an entry that is not selected selects
// it alone first, or, for the keyboard's -1, -1, under the entry with the focus
// rectangle. 元に戻す is greyed unless canUndo. The chosen item's command is sent to
// dialog as WM_COMMAND before this returns.
void ShowListMenu(HWND dialog, HWND listBox, LPARAM screenPoint, bool canUndo);
