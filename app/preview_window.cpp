#include "app/preview_window.h"

#include "app/fitted_drawing.h"
#include "resources/resource.h"

namespace {

// The preview is shown without activation, yet an X window manager offers the focus to
// a window as it maps it, and Wine asks the window with a WM_MOUSEACTIVATE. Such an
// offer, soon after the show, is refused, so the list keeps the keyboard, unless a
// mouse button is down with the pointer on the preview: a real click activates.
constexpr DWORD kRefuseActivationSpan = 1000;  // milliseconds after the show

bool IsClickOn(HWND window)
{
    const bool buttonDown = (GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON) |
                             GetAsyncKeyState(VK_MBUTTON)) < 0;
    POINT pointer = {};
    if (!buttonDown || !GetCursorPos(&pointer))
        return false;
    HWND under = WindowFromPoint(pointer);
    return under && GetAncestor(under, GA_ROOT) == window;
}

Preview& PreviewOf(HWND window)
{
    return *reinterpret_cast<Preview*>(GetWindowLongPtrW(window, DWLP_USER));
}

INT_PTR OnMouseActivate(HWND window)
{
    Preview& preview = PreviewOf(window);
    const bool refuse = preview.refuseActivation && !IsClickOn(window) &&
                        GetTickCount() - preview.shownWithoutActivationAt < kRefuseActivationSpan;
    preview.refuseActivation = refuse;
    if (!refuse)
        return FALSE;
    SetWindowLongPtrW(window, DWLP_MSGRESULT, MA_NOACTIVATE);
    return TRUE;
}

}  // namespace

void TogglePreviewWindow(Preview& preview)
{
    if (IsWindowVisible(preview.window)) {
        preview.refuseActivation = false;
        ShowWindow(preview.window, SW_HIDE);
        return;
    }
    preview.refuseActivation = true;
    preview.shownWithoutActivationAt = GetTickCount();
    ShowWindow(preview.window, SW_SHOWNOACTIVATE);
}

// The suggested rectangle keeps the window's size in the new scale; a size change
// redraws the picture for the new pixels.
static void OnDpiChanged(HWND window, LPARAM lParam)
{
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, FALSE);
}

// Closing only hides the window: the next toggle shows it again and its placement is
// saved when the program ends.
static INT_PTR CALLBACK PreviewDialogProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return FALSE;
    case WM_PAINT:
        PaintPreview(PreviewOf(window), window);
        return TRUE;
    case WM_SIZE:
        // The picture is centred, so all of it moves.
        InvalidateRect(window, nullptr, FALSE);
        return FALSE;
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(window);
    case WM_CLOSE:
        EndDialog(window, IDOK);
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            SendMessageW(window, WM_CLOSE, 0, 0);
        return FALSE;
    case WM_DPICHANGED:
        OnDpiChanged(window, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

HWND CreatePreviewWindow(HWND owner, Preview& preview)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    return CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_PREVIEW), owner, PreviewDialogProc,
                              reinterpret_cast<LPARAM>(&preview));
}
