#pragma once
// Small helpers of the tests that make real windows.
#include <windows.h>

// Dispatches every message already queued for this thread.
inline void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The colour on the screen at client point (x, y) of window.
inline COLORREF PixelOf(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// The colour at the centre of window's client area.
inline COLORREF CentreOf(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    return PixelOf(window, client.right / 2, client.bottom / 2);
}

// A hidden top-level window of this module, where the templates are, standing in for
// the main dialog as an owner; procedure handles its messages. Null when it cannot be
// made. The caller destroys it.
inline HWND CreateHiddenOwner(const wchar_t* className, WNDPROC procedure = DefWindowProcW)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, L"Quirewick", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
}
