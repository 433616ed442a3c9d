#include "app/app_state.h"
#include "imaging/preview.h"

// The pointer over the box is the desktop's arrow, not the edit control's I-beam; the
// box never gets the focus message, so it never shows a caret. The edit control never
// paints: the box is the picture's surface.
LRESULT CALLBACK ThumbnailBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const HCURSOR thumbnailCursor =
        reinterpret_cast<HCURSOR>(GetClassLongPtrW(GetDesktopWindow(), GCLP_HCURSOR));
    switch (message) {
    case WM_SETCURSOR:
    case WM_SETFOCUS:
        SetCursor(thumbnailCursor);
        HideCaret(window);
        return 1;
    case WM_PAINT:
        PaintCurrentImage(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        SendMessageW(appState.mainDialog, MSG_TOGGLE_PREVIEW, 0, 0);
        return CallWindowProcW(appState.thumbnailPrevProc, window, message, wParam, lParam);
    default:
        return CallWindowProcW(appState.thumbnailPrevProc, window, message, wParam, lParam);
    }
}
