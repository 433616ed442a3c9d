#pragma once
// Entries dragged to another place in the list with the left button.
#include <windows.h>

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
