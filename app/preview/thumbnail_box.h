#pragma once
#include <windows.h>

#include "app/preview/preview.h"

// Makes the edit control thumbnail the thumbnail box: it paints preview's kept image,
// a left click sends MSG_TOGGLE_PREVIEW to its parent, and it keeps the desktop's
// cursor and no caret. preview must outlive the control. False when the subclass
// cannot be set.
bool MakeThumbnailBox(HWND thumbnail, Preview& preview);

// The subclass procedure MakeThumbnailBox installs, for tests that look for it.
LRESULT CALLBACK ThumbnailBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR preview);
