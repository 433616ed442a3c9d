#pragma once
// Drop handles laid out as the shell makes them, for tests that drop files.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

// DROPFILES followed by the wide paths, each terminated, and one more terminator, in
// movable global memory. point is where the drop was made, in the client area of the
// window that takes it, as DragQueryPoint gives it; by default the main dialog's margin,
// off the list. Whoever receives the drop frees it with DragFinish.
inline HDROP MakeDrop(const std::vector<std::wstring>& paths, POINT point = {1, 1})
{
    size_t characters = 1;
    for (const std::wstring& path : paths)
        characters += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->pt = point;
    header->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
    for (const std::wstring& path : paths) {
        std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        text += path.size() + 1;
    }
    *text = L'\0';
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}
