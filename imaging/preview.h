#pragma once
#include <windows.h>

// Where an image of imageWidth x imageHeight lands when fitted, aspect kept and
// centred, into a client area of clientWidth x clientHeight.
struct FittedRect {
    int x, y, width, height;
};
FittedRect FitImageRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight);

// Draws image fitted and centred into client on dc, on the button-face colour; a null
// image leaves just the background. The image stays the caller's.
void DrawImageFitted(HDC dc, const RECT& client, HBITMAP image);

// Makes the file list's current entry (its caret) the one both preview windows show.
// Another entry releases the kept image and repaints both; the same entry keeps it.
void RefreshPreview();

// The kept image of the current entry, decoded now if it has not been yet; null for
// no entry, a file that does not decode, or while an arrow key held down is still
// moving the entry on. appState keeps it; callers do not delete it.
HBITMAP CurrentPreviewImage();

// Paints window's client area from the kept image, inside the window's WM_PAINT.
void PaintCurrentImage(HWND window);

// Deletes the kept image, at the close.
void ReleasePreviewImage();

// Hides the preview window when visible; otherwise shows it without taking the focus.
void TogglePreviewWindow();

// Replaces the thumbnail box's edit procedure (the old one in appState.thumbnailPrevProc):
// it paints the kept image, a left click toggles the preview window, the box keeps the
// desktop's cursor and no caret.
LRESULT CALLBACK ThumbnailBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The preview window's dialog procedure: it paints the kept image; the close box and
// Escape hide the window and keep it.
INT_PTR CALLBACK PreviewDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
