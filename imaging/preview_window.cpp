#include "app/app_state.h"
#include "imaging/preview.h"

void TogglePreviewWindow()
{
    if (IsWindowVisible(appState.previewWindow)) {
        ShowWindow(appState.previewWindow, SW_HIDE);
        return;
    }
    ShowWindow(appState.previewWindow, SW_SHOW);
    RefreshPreview();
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
INT_PTR CALLBACK PreviewDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        SendMessageW(appState.mainDialog, MSG_REFRESH_PREVIEW, 0, 0);
        return FALSE;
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
