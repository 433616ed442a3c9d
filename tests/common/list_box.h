#pragma once
// What a list box shows, read back through its own messages.
#include <windows.h>

#include <string>
#include <vector>

inline std::vector<std::wstring> ListBoxItems(HWND listBox)
{
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = {};
        SendMessageW(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// The selected items' indices, ascending.
inline std::vector<int> SelectedItems(HWND listBox)
{
    const int count = static_cast<int>(SendMessageW(listBox, LB_GETSELCOUNT, 0, 0));
    std::vector<int> selected(count > 0 ? count : 0);
    if (count > 0)
        SendMessageW(listBox, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(selected.data()));
    return selected;
}
