#include "app/preview/preview_window.h"

#include "app/preview/fitted_drawing.h"
#include "resources/resource.h"

namespace {

// The preview is shown, moved and sized without activation, so the list keeps the
// keyboard. Yet an X window manager offers the focus to a window as it maps it and as
// its frame is dragged, and Wine then asks the window with a WM_MOUSEACTIVATE as for a
// click on its menu, which the preview has none of; Windows asks with the frame's hit
// test for a press on the caption or a border. Only a click into the picture activates.
INT_PTR OnMouseActivate(HWND window, LPARAM lParam)
{
    if (LOWORD(lParam) == HTCLIENT)
        return FALSE;
    SetWindowLongPtrW(window, DWLP_MSGRESULT, MA_NOACTIVATE);
    return TRUE;
}

// A press on the caption moves the window as the default handling does, without the
// activation that comes with it there.
INT_PTR OnCaptionPress(HWND window, WPARAM hit, LPARAM lParam)
{
    if (hit != HTCAPTION)
        return FALSE;
    SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
    return TRUE;
}

Preview& PreviewOf(HWND window)
{
    return *reinterpret_cast<Preview*>(GetWindowLongPtrW(window, DWLP_USER));
}

}  // namespace

void TogglePreviewWindow(Preview& preview)
{
    ShowWindow(preview.window, IsWindowVisible(preview.window) ? SW_HIDE : SW_SHOWNOACTIVATE);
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
        return OnMouseActivate(window, lParam);
    case WM_NCLBUTTONDOWN:
        return OnCaptionPress(window, wParam, lParam);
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
