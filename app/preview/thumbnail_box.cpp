#include "app/preview/thumbnail_box.h"

#include <commctrl.h>

// The pointer over the box is the desktop's arrow, not the edit control's I-beam; the
// box shows no caret when Tab gives it the focus. The edit control never paints: the
// box is the picture's surface. A click only toggles the preview: the edit control
// never sees it, so the focus stays where it was (the list, for its arrow keys).
LRESULT CALLBACK ThumbnailBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR preview)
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
        PaintPreview(*reinterpret_cast<Preview*>(preview), window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        SendMessageW(GetParent(window), MSG_TOGGLE_PREVIEW, 0, 0);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, ThumbnailBoxProc, 0);
        return DefSubclassProc(window, message, wParam, lParam);
    default:
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

bool MakeThumbnailBox(HWND thumbnail, Preview& preview)
{
    return SetWindowSubclass(thumbnail, ThumbnailBoxProc, 0,
                             reinterpret_cast<DWORD_PTR>(&preview)) != FALSE;
}
