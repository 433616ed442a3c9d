#pragma once
#include <windows.h>

#include "app/preview/preview.h"

// Makes the preview window (IDD_PREVIEW), hidden, owned by owner, painting preview's
// kept image; preview must outlive it. Its close box and Escape hide the window and
// keep it. Null when it cannot be made.
HWND CreatePreviewWindow(HWND owner, Preview& preview);

// Hides the preview window when visible; otherwise shows it without taking the focus.
void TogglePreviewWindow(Preview& preview);
