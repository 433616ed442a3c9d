#pragma once
// Entries dragged to another place in the list with the left button.
#include <windows.h>

#include <functional>

#include "app/messages.h"

// Lets the entries of listBox, an extended-selection list box, be dragged. A press on an
// entry without Shift or Ctrl makes it the entry with the focus rectangle and, when it
// is not selected, the selection alone; moved past the drag distance the selection
// follows the pointer as one block, an insertion line showing where it will land:
// before the entry under the pointer over its upper half, after it over its lower half,
// at the end below the last entry. Near the top or bottom edge the list scrolls. A
// release in the list sends MSG_MOVE_SELECTION; Escape, a release outside the list or
// the loss of the mouse capture ends the drag with nothing moved. A press that does not
// drag selects the entry pressed alone when the button comes up. Keys and dropped files
// that arrive during a drag are dropped. The list box's GWLP_USERDATA holds the drag's
// state. False when it is taken already or the procedure cannot be replaced.
bool MakeDraggableList(HWND listBox);

// How a press of the left button ended: without a drag, with a drop, or cancelled.
enum class PressEnd { click, drop, cancel };
// What a press's own loop asks of the window pressed.
struct PressHandlers {
    std::function<void(POINT)> move;   // the pointer moved, in client coordinates
    std::function<void()> tick;        // the scroll timer's tick
    std::function<void()> wheel;       // after the wheel scrolled the window
    std::function<bool()> moved;       // past the drag distance yet
    bool dropOutside = false;          // a release outside the client area drops too
};
// The press's own message loop, as a menu's (the list's drag, the grid's drag and
// rubber band): captures the mouse for window and runs its scroll timer (timerId, every
// interval milliseconds) until the left button comes up: a click when not moved, else a
// drop in the client area (anywhere with dropOutside) and a cancel elsewhere; the right
// button, Escape or the loss of the capture cancel. Keys do not reach the accelerators
// (Escape would close the program) and dropped files are dropped, so nothing changes
// the list meanwhile. The timer is killed and the capture released when it returns.
PressEnd TrackPress(HWND window, UINT_PTR timerId, UINT interval, const PressHandlers& handlers);
