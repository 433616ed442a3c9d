/*
 * These functions draw nothing and keep no state; window messages get default handling and the
 * dialog procedure handles none.
 */
#include "imaging/preview.h"

FittedRect FitImageRect(int, int, int, int) { return {}; }
void DrawImageFitted(HWND, const wchar_t*) {}
void RefreshPreview() {}
void TogglePreviewWindow() {}
LRESULT CALLBACK ThumbnailBoxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
INT_PTR CALLBACK PreviewDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
