#pragma once
// Real mouse input for tests, through the input queue as the display server delivers it.
#include <windows.h>

// Moves the pointer to the screen point x, y and presses and releases the left button.
inline void ClickOnScreen(int x, int y)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT mouse[3] = {};
    for (INPUT& input : mouse)
        input.type = INPUT_MOUSE;
    mouse[0].mi.dx = x * 65535 / (width - 1);
    mouse[0].mi.dy = y * 65535 / (height - 1);
    mouse[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    mouse[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    mouse[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, mouse, sizeof(INPUT));
}
