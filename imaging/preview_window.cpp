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

// Closing only hides the window: the next toggle shows it again and its placement is
// saved when the program ends.
INT_PTR CALLBACK PreviewDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM)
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
    default:
        return FALSE;
    }
}
