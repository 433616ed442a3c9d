#pragma once
// Real mouse and keyboard input for tests, through the input queue as the display server
// delivers it.
#include <windows.h>

// Moves the pointer to the screen point x, y.
inline void MovePointerTo(int x, int y)
{
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
}

inline void PressLeftButton(bool down)
{
    INPUT button = {};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &button, sizeof button);
}

// Moves the pointer to the screen point x, y and presses and releases the left button.
inline void ClickOnScreen(int x, int y)
{
    MovePointerTo(x, y);
    PressLeftButton(true);
    PressLeftButton(false);
}

// Presses (down) or releases the key with virtual-key code key.
inline void PressKey(WORD key, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}
