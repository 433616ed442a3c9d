#pragma once
// The current entry's picture, decoded once and kept while the entry stays current;
// the thumbnail box and the preview window both paint from it.
#include <windows.h>

#include <string>

#include "pdf/assemble.h"
#include "platform/handles.h"

// Sent synchronously to the main dialog by a click in the thumbnail box, wParam and
// lParam 0.
constexpr UINT MSG_TOGGLE_PREVIEW = WM_APP + 1;
// The main dialog's timer that waits for a held arrow key to come up.
constexpr UINT_PTR kKeyUpTimerId = 1;

// One press of a key: GetKeyState's value, whose low bit flips with each new press
// and stays through the press's repeats.
struct KeyPress {
    int key = 0;
    SHORT state = 0;
};

struct Preview {
    HWND owner = nullptr;        // the main dialog, whose timer polls a held key
    HWND thumbnail = nullptr;    // the windows it draws into
    HWND window = nullptr;
    std::wstring path;           // the current entry; empty when there is none
    int quarterTurns = 0;        // its own turn, shown on top of its orientation tag
    OwnedBitmap bitmap;          // null until decoded, and for a file that does not decode
    bool decoded = false;        // the one decode for path has run
    unsigned decodeCount = 0;    // decodes since start
    KeyPress pressAtLastChange;
    bool waitForKeyUp = false;
    bool keyUpTimer = false;
    // The preview window's refusal of an activation offered as it is shown.
    bool refuseActivation = false;
    DWORD shownWithoutActivationAt = 0;
};

// Makes current (the file list's current entry, without a path for none) the one both
// windows show. Another entry, or the same one turned, releases the kept image and
// repaints both; the same entry keeps it. Decodes nothing.
void RefreshPreview(Preview& preview, const SourceEntry& current);

// The kept image of the current entry, decoded now if it has not been yet; null for
// no entry, a file that does not decode, or while an arrow key held down is still
// moving the entry on. preview keeps it; callers do not delete it.
HBITMAP CurrentPreviewImage(Preview& preview);

// Paints window's client area from the kept image, inside the window's WM_PAINT.
void PaintPreview(Preview& preview, HWND window);

// Deletes the kept image, at the close.
void ReleasePreviewImage(Preview& preview);

// The owner's kKeyUpTimerId: once the held key is up, the timer stops and both
// windows are drawn again.
void OnKeyUpPoll(Preview& preview);
