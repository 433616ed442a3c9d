#pragma once
// A menu's items as a person reads them, for tests of the program's menus.
#include <windows.h>

#include <iterator>
#include <string>

struct MenuItemView {
    std::wstring text;   // empty for a separator
    UINT id = 0;
    bool separator = false;
    bool greyed = false;
    bool checked = false;
    HMENU submenu = nullptr;
};

// The item at position of menu.
inline MenuItemView MenuItemAt(HMENU menu, int position)
{
    wchar_t text[128] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = UINT(std::size(text));
    GetMenuItemInfoW(menu, UINT(position), TRUE, &info);
    MenuItemView item;
    item.separator = (info.fType & MFT_SEPARATOR) != 0;
    item.text = item.separator ? L"" : text;
    item.id = info.wID;
    item.greyed = (info.fState & MFS_GRAYED) != 0;
    item.checked = (info.fState & MFS_CHECKED) != 0;
    item.submenu = info.hSubMenu;
    return item;
}
