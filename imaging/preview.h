#pragma once
#include <windows.h>

// Where an image of imageWidth x imageHeight lands when fitted, aspect kept and
// centred, into a client area of clientWidth x clientHeight.
struct FittedRect {
    int x, y, width, height;
};
FittedRect FitImageRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight);

// Fills window's client area with the button-face colour, then draws the image file
// at path fitted into it. An undecodable file leaves just the background.
void DrawImageFitted(HWND window, const wchar_t* path);

// Draws the file list's current entry into the thumbnail box and the preview window.
void RefreshPreview();

// Hides the preview window when visible; otherwise shows it and refreshes.
void TogglePreviewWindow();

// Replaces the thumbnail box's edit procedure (the old one in appState.thumbnailPrevProc):
// a left click toggles the preview window, the box keeps the desktop's cursor and no caret.
LRESULT CALLBACK ThumbnailBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The preview window's dialog procedure: a size change refreshes the preview; the close
// box and Escape hide the window and keep it.
INT_PTR CALLBACK PreviewDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
