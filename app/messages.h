#pragma once
// The program's own window messages to the main dialog, in one place so that no two
// share a number.
#include <windows.h>

// From the thumbnail box, sent on a click; wParam and lParam 0.
constexpr UINT MSG_TOGGLE_PREVIEW = WM_APP + 1;
// Posted by the preview's decoder thread when a picture is ready; wParam and lParam 0.
constexpr UINT MSG_PICTURE_DECODED = WM_APP + 2;
// From the file list at the end of a drag: wParam is the gap the selection lands in,
// as MoveSelectionTo takes it; lParam 0.
constexpr UINT MSG_MOVE_SELECTION = WM_APP + 3;
// Posted by a drop's folder walk when it is done; wParam and lParam 0.
constexpr UINT MSG_DROP_WALKED = WM_APP + 4;
// Posted by the status line's worker when it has measured; wParam and lParam 0.
constexpr UINT MSG_STATUS_MEASURED = WM_APP + 5;
// Posted by the grid's thumbnail workers when pictures are ready; wParam and lParam 0.
constexpr UINT MSG_THUMBNAILS_DECODED = WM_APP + 6;
