#include "app/list/list_drag.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstdlib>

#include "app/list/list_order.h"

namespace {

// The list box's own timers have small ids.
constexpr UINT_PTR kScrollTimerId = 0x5157;
constexpr UINT kScrollInterval = 50;

// One press of the left button on an entry, from the press to the release.
struct DragState {
    POINT pressPoint = {};
    bool dragging = false;         // past the drag distance
    int gap = -1;                  // where the insertion line shows; -1 for none
};

// The list box's own procedure and the drag, behind GWLP_USERDATA. Not SetWindowSubclass:
// under Wine its reference data costs a round trip to the server for every message, and
// a list box takes one message for each entry it lists (5,000 entries: 1.4 s instead of
// 14 ms).
struct DraggableList {
    WNDPROC original = nullptr;
    DragState drag;
};

int ItemHeight(HWND listBox)
{
    const LRESULT height = SendMessageW(listBox, LB_GETITEMHEIGHT, 0, 0);
    return height > 0 ? int(height) : 1;
}

int ItemCount(HWND listBox)
{
    return int(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
}

int TopIndex(HWND listBox)
{
    return int(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0));
}

// The insertion line: two pixels high across the list, with short ticks at both ends.
void DrawInsertionLine(HWND listBox, const DragState& drag)
{
    if (!drag.dragging || drag.gap < 0)
        return;
    RECT client = {};
    GetClientRect(listBox, &client);
    const int y = (drag.gap - TopIndex(listBox)) * ItemHeight(listBox);
    if (y < client.top || y > client.bottom)
        return;
    HDC dc = GetDC(listBox);
    const HBRUSH brush = GetSysColorBrush(COLOR_WINDOWTEXT);
    const RECT line = {client.left, y - 1, client.right, y + 1};
    const RECT leftTick = {client.left, y - 3, client.left + 2, y + 3};
    const RECT rightTick = {client.right - 2, y - 3, client.right, y + 3};
    FillRect(dc, &line, brush);
    FillRect(dc, &leftTick, brush);
    FillRect(dc, &rightTick, brush);
    ReleaseDC(listBox, dc);
}

// The band the line at gap covers, repainted by the list box without it.
void EraseInsertionLine(HWND listBox, const DragState& drag)
{
    if (drag.gap < 0)
        return;
    RECT band = {};
    GetClientRect(listBox, &band);
    const int y = (drag.gap - TopIndex(listBox)) * ItemHeight(listBox);
    band.top = y - 3;
    band.bottom = y + 3;
    InvalidateRect(listBox, &band, TRUE);
}

void ShowGap(HWND listBox, DragState& drag, int gap)
{
    if (gap == drag.gap)
        return;
    EraseInsertionLine(listBox, drag);
    drag.gap = gap;
    UpdateWindow(listBox);
    DrawInsertionLine(listBox, drag);
}

bool PastDragDistance(const DragState& drag, POINT point)
{
    return abs(point.x - drag.pressPoint.x) > GetSystemMetrics(SM_CXDRAG) / 2 ||
           abs(point.y - drag.pressPoint.y) > GetSystemMetrics(SM_CYDRAG) / 2;
}

void OnDragMove(HWND listBox, DragState& drag, POINT point)
{
    if (!drag.dragging && !PastDragDistance(drag, point))
        return;
    drag.dragging = true;
    ShowGap(listBox, drag, GapAt(listBox, point.y));
}

POINT PointerInClient(HWND listBox)
{
    POINT point = {};
    GetCursorPos(&point);
    ScreenToClient(listBox, &point);
    return point;
}

// A scroll moves the line with the entries: all of the list is drawn again, the line
// where the pointer is now.
void ShowGapAfterScroll(HWND listBox, DragState& drag)
{
    drag.gap = -1;
    InvalidateRect(listBox, nullptr, TRUE);
    ShowGap(listBox, drag, GapAt(listBox, PointerInClient(listBox).y));
}

// Within an entry's height of the top or bottom edge, or beyond it, the list scrolls
// one entry a tick towards that edge.
void OnScrollTick(HWND listBox, DragState& drag)
{
    if (!drag.dragging)
        return;
    const POINT point = PointerInClient(listBox);
    RECT client = {};
    GetClientRect(listBox, &client);
    const int height = ItemHeight(listBox);
    const int top = TopIndex(listBox);
    int newTop = top;
    if (point.y < client.top + height)
        newTop = top - 1;
    else if (point.y >= client.bottom - height)
        newTop = top + 1;
    if (newTop == top || newTop < 0 || newTop >= ItemCount(listBox))
        return;
    SendMessageW(listBox, LB_SETTOPINDEX, newTop, 0);
    if (TopIndex(listBox) != top)
        ShowGapAfterScroll(listBox, drag);
}

bool IsInClient(HWND listBox, POINT point)
{
    RECT client = {};
    GetClientRect(listBox, &client);
    return PtInRect(&client, point) != FALSE;
}

PressEnd TrackListPress(HWND listBox, DragState& drag)
{
    PressHandlers handlers;
    handlers.move = [listBox, &drag](POINT point) { OnDragMove(listBox, drag, point); };
    handlers.tick = [listBox, &drag] { OnScrollTick(listBox, drag); };
    handlers.wheel = [listBox, &drag] {
        if (drag.dragging)
            ShowGapAfterScroll(listBox, drag);
    };
    handlers.moved = [&drag] { return drag.dragging; };
    return TrackPress(listBox, kScrollTimerId, kScrollInterval, handlers);
}

void EndPress(HWND listBox, DragState& drag)
{
    KillTimer(listBox, kScrollTimerId);
    if (GetCapture() == listBox)
        ReleaseCapture();
    EraseInsertionLine(listBox, drag);
    drag = DragState();
}

// A press without Shift or Ctrl on an entry; anything else is the list box's own.
bool OnLeftButtonDown(HWND listBox, DragState& drag, WPARAM keys, POINT point)
{
    if (keys & (MK_SHIFT | MK_CONTROL))
        return false;
    const LRESULT hit = SendMessageW(listBox, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    if (HIWORD(hit) != 0 || ItemCount(listBox) == 0)
        return false;
    const int item = LOWORD(hit);
    if (GetFocus() != listBox)
        SetFocus(listBox);
    const bool wasSelected = SendMessageW(listBox, LB_GETSEL, item, 0) > 0;
    if (!wasSelected || SendMessageW(listBox, LB_GETCARETINDEX, 0, 0) != item)
        SelectItem(listBox, item, !wasSelected);
    drag.pressPoint = point;
    const PressEnd end = TrackListPress(listBox, drag);
    const int gap = drag.gap;
    EndPress(listBox, drag);
    if (end == PressEnd::drop)
        SendMessageW(GetParent(listBox), MSG_MOVE_SELECTION, WPARAM(gap), 0);
    else if (end == PressEnd::click && SendMessageW(listBox, LB_GETSELCOUNT, 0, 0) > 1)
        SelectItem(listBox, item, true);
    return true;
}

LRESULT CALLBACK DraggableListProc(HWND listBox, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* list = reinterpret_cast<DraggableList*>(GetWindowLongPtrW(listBox, GWLP_USERDATA));
    const WNDPROC original = list->original;
    switch (message) {
    case WM_LBUTTONDOWN: {
        const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (OnLeftButtonDown(listBox, list->drag, wParam, point))
            return 0;
        break;
    }
    case WM_PAINT: {
        const LRESULT result = CallWindowProcW(original, listBox, message, wParam, lParam);
        DrawInsertionLine(listBox, list->drag);
        return result;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(listBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        SetWindowLongPtrW(listBox, GWLP_USERDATA, 0);
        delete list;
        break;
    }
    return CallWindowProcW(original, listBox, message, wParam, lParam);
}

}  // namespace

namespace {

// Keys do not reach the accelerators during a press (Escape would close the program) and
// nothing changes the list until the button comes up. True when message is taken: the
// right button's press and Escape's end the press (*cancelled set), other keys and
// characters are dropped, and so are dropped files.
bool TakeDuringPress(const MSG& message, bool* cancelled)
{
    switch (message.message) {
    case WM_RBUTTONDOWN:
        *cancelled = true;
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        *cancelled = message.wParam == VK_ESCAPE;
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        return true;
    case WM_DROPFILES:
        DragFinish(reinterpret_cast<HDROP>(message.wParam));
        return true;
    }
    return false;
}

PressEnd RunPressLoop(HWND window, UINT_PTR timerId, const PressHandlers& handlers)
{
    MSG message = {};
    while (GetCapture() == window) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            // The loop that owns the quit message gets it back.
            PostQuitMessage(int(message.wParam));
            return PressEnd::cancel;
        }
        bool cancelled = false;
        if (TakeDuringPress(message, &cancelled)) {
            if (cancelled)
                return PressEnd::cancel;
            continue;
        }
        const POINT point = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
        switch (message.message) {
        case WM_MOUSEMOVE:
            if (message.hwnd == window)
                handlers.move(point);
            continue;
        case WM_LBUTTONUP:
            if (!handlers.moved())
                return PressEnd::click;
            return (message.hwnd == window && IsInClient(window, point)) || handlers.dropOutside
                       ? PressEnd::drop
                       : PressEnd::cancel;
        case WM_TIMER:
            if (message.hwnd == window && message.wParam == timerId) {
                handlers.tick();
                continue;
            }
            break;
        case WM_MOUSEWHEEL:
            DispatchMessageW(&message);
            handlers.wheel();
            continue;
        }
        DispatchMessageW(&message);
    }
    return PressEnd::cancel;
}

}  // namespace

PressEnd TrackPress(HWND window, UINT_PTR timerId, UINT interval, const PressHandlers& handlers)
{
    SetCapture(window);
    SetTimer(window, timerId, interval, nullptr);
    const PressEnd end = RunPressLoop(window, timerId, handlers);
    KillTimer(window, timerId);
    if (GetCapture() == window)
        ReleaseCapture();
    return end;
}

bool MakeDraggableList(HWND listBox)
{
    if (GetWindowLongPtrW(listBox, GWLP_USERDATA) != 0)
        return false;
    auto* list = new DraggableList;
    SetWindowLongPtrW(listBox, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(list));
    list->original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        listBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DraggableListProc)));
    if (list->original)
        return true;
    SetWindowLongPtrW(listBox, GWLP_USERDATA, 0);
    delete list;
    return false;
}
