#pragma once
// The main window's sizing: the list (and the grid in its place) takes whatever room
// the window gains, the thumbnail box and the buttons keep their size at the list's top
// right, and the status line runs under the list. The template's size is the least the window takes.
#include <windows.h>

#include <string>
#include <vector>

// The controls as the dialog manager placed them from the template.
struct MainLayout {
    struct Control {
        HWND window;
        int id;
        RECT rect;   // in the dialog's client pixels
    };
    std::vector<Control> controls;
    SIZE client = {};   // the template's client size
    UINT dpi = 0;       // the scale all of these were taken at; 0 until recorded
};

// The dialog's controls and client size as they are now, which must be the template's:
// called once at WM_INITDIALOG, before the window is ever sized.
MainLayout RecordMainLayout(HWND dialog);
// Places the shown controls for the dialog's client size, at WM_SIZE and when one of
// them comes into view; hidden ones keep their size. Nothing before the layout is
// recorded.
void ArrangeMainControls(HWND dialog, const MainLayout& layout);
// At WM_GETMINMAXINFO: the template's client size, with the window's frame around it, is
// the least track size.
void LimitMainWindowSize(HWND dialog, const MainLayout& layout, MINMAXINFO* limits);

// Puts the (hidden) window at the rectangle the settings file stores, brought onto a
// work area; leaves it where the template put it when the file stores none.
void RestoreMainPlacement(HWND dialog, const std::wstring& settingsPath);
// The window's normal rectangle, the one it takes when neither maximised nor minimised,
// in screen pixels.
RECT MainNormalRect(HWND dialog);
