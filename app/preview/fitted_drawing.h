#pragma once
#include <windows.h>

// Where an image of imageWidth x imageHeight lands when fitted, aspect kept and
// centred, into a client area of clientWidth x clientHeight.
struct FittedRect {
    int x, y, width, height;
};
FittedRect FitImageRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight);

// Draws image fitted and centred into client on dc, on the button-face colour; a null
// image leaves just the background. The image stays the caller's.
void DrawImageFitted(HDC dc, const RECT& client, HBITMAP image);
