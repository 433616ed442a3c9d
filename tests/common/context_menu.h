#pragma once
// The list's context menu as it opens for real in the test's own thread: its items, read
// from inside the menu's loop as its owner is told of it, then closed unchosen.
#include <windows.h>

#include <string>
#include <vector>

struct ShownMenu {
    std::vector<std::wstring> texts;   // empty for a separator
    std::vector<UINT> ids;             // 0 for a separator
    std::vector<bool> greyed;          // never for a separator
    RECT window = {};
    // The submenu that is the last item (表示): its texts and which are checked.
    std::vector<std::wstring> views;
    std::vector<bool> checked;
};

inline ShownMenu*& ShownMenuWatched()
{
    static ShownMenu* watched = nullptr;
    return watched;
}

inline std::wstring MenuItemText(HMENU menu, int item, MENUITEMINFOW& info)
{
    wchar_t text[64] = {};
    info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 64;
    GetMenuItemInfoW(menu, UINT(item), TRUE, &info);
    return text;
}

// The first menu to open is the context menu itself.
inline LRESULT CALLBACK WatchContextMenu(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    ShownMenu* shown = ShownMenuWatched();
    if (code == HC_ACTION && call->message == WM_INITMENUPOPUP && shown && shown->texts.empty()) {
        const auto menu = reinterpret_cast<HMENU>(call->wParam);
        MENUITEMINFOW info = {};
        for (int item = 0; item < GetMenuItemCount(menu); ++item) {
            const std::wstring text = MenuItemText(menu, item, info);
            const bool separator = (info.fType & MFT_SEPARATOR) != 0;
            shown->texts.push_back(separator ? L"" : text);
            shown->ids.push_back(separator ? 0 : info.wID);
            shown->greyed.push_back(!separator && (info.fState & MFS_GRAYED) != 0);
        }
        const HMENU views = GetSubMenu(menu, GetMenuItemCount(menu) - 1);
        for (int item = 0; views && item < GetMenuItemCount(views); ++item) {
            shown->views.push_back(MenuItemText(views, item, info));
            shown->checked.push_back((info.fState & MFS_CHECKED) != 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Inside the menu's own loop: where its window is, then the menu closed unchosen.
inline void CALLBACK CloseContextMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (HWND window = FindWindowW(L"#32768", nullptr))
        GetWindowRect(window, &ShownMenuWatched()->window);
    EndMenu();
}

// The menu that WM_CONTEXTMENU for target at screenPoint opens on dialog.
inline ShownMenu OpenContextMenu(HWND dialog, HWND target, LPARAM screenPoint)
{
    ShownMenu menu;
    ShownMenuWatched() = &menu;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchContextMenu, nullptr, GetCurrentThreadId());
    SetTimer(nullptr, 0, 300, CloseContextMenu);
    SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), screenPoint);
    UnhookWindowsHookEx(hook);
    ShownMenuWatched() = nullptr;
    return menu;
}
