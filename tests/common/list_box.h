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
        // A long name with the list's suffixes is longer than MAX_PATH.
        const LRESULT length = SendMessageW(listBox, LB_GETTEXTLEN, i, 0);
        std::vector<wchar_t> text(length > 0 ? size_t(length) + 1 : 1, L'\0');
        if (length > 0)
            SendMessageW(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        items.push_back(text.data());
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
