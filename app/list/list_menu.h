#pragma once
#include <windows.h>

// What the list's context menu shows besides its commands: 元に戻す is greyed unless
// canUndo; in its submenu 表示 the item of viewCommand (CMD_VIEW_*) is checked.
struct ListMenuState {
    bool canUndo = false;
    UINT viewCommand = 0;
};

// Opens the file list's context menu (the IDM_LIST_MENU resource) for WM_CONTEXTMENU's
// screenPoint: at the pointer, where a click on an entry that is not selected selects
// it alone first, or, for the keyboard's -1, -1, under the entry with the focus
// rectangle. The chosen item's command is sent to dialog as WM_COMMAND before this
// returns.
void ShowListMenu(HWND dialog, HWND listBox, LPARAM screenPoint, const ListMenuState& state);
// The same menu at screenPoint as it is, for a view that chose the point itself.
void TrackListMenu(HWND dialog, POINT screenPoint, const ListMenuState& state);
