#include "app/main_layout.h"

#include <algorithm>

#include "resources/resource.h"
#include "settings/settings_file.h"

namespace {

// GetDpiForWindow exists from Windows 10 on; before it every window has the system's.
UINT WindowDpi(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow)
        return getDpiForWindow(window);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return UINT(dpi);
}

// A size or rectangle recorded at one scale, at the window's scale now.
int Scaled(int value, UINT now, UINT recorded)
{
    return MulDiv(value, int(now), int(recorded));
}

RECT ScaledRect(const RECT& rect, UINT now, UINT recorded)
{
    return {Scaled(rect.left, now, recorded), Scaled(rect.top, now, recorded),
            Scaled(rect.right, now, recorded), Scaled(rect.bottom, now, recorded)};
}

// Where a control goes when the client area is grown by grownX and grownY.
RECT ArrangedRect(int id, RECT rect, int grownX, int grownY)
{
    switch (id) {
    case IDC_FILE_LIST:
    case IDC_THUMBNAIL_GRID:
        rect.right += grownX;
        rect.bottom += grownY;
        break;
    case IDC_STATUS_LINE:
        rect.right += grownX;
        OffsetRect(&rect, 0, grownY);
        break;
    default:
        // Beside the list, at its top.
        OffsetRect(&rect, grownX, 0);
        break;
    }
    return rect;
}

}  // namespace

MainLayout RecordMainLayout(HWND dialog)
{
    MainLayout layout;
    RECT client = {};
    GetClientRect(dialog, &client);
    layout.client = {client.right, client.bottom};
    for (HWND control = GetWindow(dialog, GW_CHILD); control;
         control = GetWindow(control, GW_HWNDNEXT)) {
        RECT rect = {};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        layout.controls.push_back({control, GetDlgCtrlID(control), rect});
    }
    layout.dpi = WindowDpi(dialog);
    return layout;
}

void ArrangeMainControls(HWND dialog, const MainLayout& layout)
{
    if (layout.dpi == 0)
        return;
    const UINT dpi = WindowDpi(dialog);
    RECT client = {};
    GetClientRect(dialog, &client);
    // Never less than the template, whatever the window is made (a minimised one is 0 x 0).
    const int grownX = std::max(0, int(client.right) - Scaled(layout.client.cx, dpi, layout.dpi));
    const int grownY = std::max(0, int(client.bottom) - Scaled(layout.client.cy, dpi, layout.dpi));
    // Every control is drawn anew where it goes: the bits it would carry along are stale
    // once the list has grown over its old place, and Wine would show them.
    HDWP positions = BeginDeferWindowPos(int(layout.controls.size()));
    for (const MainLayout::Control& control : layout.controls) {
        // A hidden view of the list keeps the size it was given; it is placed as it shows.
        if (!(GetWindowLongPtrW(control.window, GWL_STYLE) & WS_VISIBLE))
            continue;
        const RECT rect = ArrangedRect(control.id, ScaledRect(control.rect, dpi, layout.dpi),
                                       grownX, grownY);
        if (positions)
            positions = DeferWindowPos(positions, control.window, nullptr, rect.left, rect.top,
                                       rect.right - rect.left, rect.bottom - rect.top,
                                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    if (positions)
        EndDeferWindowPos(positions);
}

void LimitMainWindowSize(HWND dialog, const MainLayout& layout, MINMAXINFO* limits)
{
    if (layout.dpi == 0)
        return;
    const UINT dpi = WindowDpi(dialog);
    RECT window = {};
    RECT client = {};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const int frameWidth = (window.right - window.left) - client.right;
    const int frameHeight = (window.bottom - window.top) - client.bottom;
    limits->ptMinTrackSize.x = Scaled(layout.client.cx, dpi, layout.dpi) + frameWidth;
    limits->ptMinTrackSize.y = Scaled(layout.client.cy, dpi, layout.dpi) + frameHeight;
}

void RestoreMainPlacement(HWND dialog, const std::wstring& settingsPath)
{
    const MainPlacement placement = LoadMainPlacement(settingsPath);
    if (!placement.stored)
        return;
    SetWindowPos(dialog, nullptr, placement.main_x, placement.main_y, placement.main_width,
                 placement.main_height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A maximised or minimised window's normal rectangle is known only from its placement,
// whose coordinates start at the primary monitor's work area.
RECT MainNormalRect(HWND dialog)
{
    RECT rect = {};
    if (!IsZoomed(dialog) && !IsIconic(dialog)) {
        GetWindowRect(dialog, &rect);
        return rect;
    }
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(dialog, &placement);
    rect = placement.rcNormalPosition;
    MONITORINFO primary = {};
    primary.cbSize = sizeof primary;
    if (GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary))
        OffsetRect(&rect, primary.rcWork.left - primary.rcMonitor.left,
                   primary.rcWork.top - primary.rcMonitor.top);
    return rect;
}
