/*
 * Fits a bitmap into a client rectangle with its aspect kept and paints the margins around it.
 * DrawImageFitted takes the placement from FitImageRect, which knows nothing of the rectangle's
 * origin, shifts it by the rectangle's left and top, stretches the picture there and fills what
 * remains.
 */
#include "app/preview/fitted_drawing.h"

#include "platform/handles.h"

// Divides by the image's sides, so neither may be 0; DrawImageFitted rules that out before
// calling.
FittedRect FitImageRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight)
{
    const double scaleX = double(clientWidth) / double(imageWidth);
    const double scaleY = double(clientHeight) / double(imageHeight);
    // The smaller scale lets both sides fit: 800 x 600 in a 400 x 400 box gives 0.5 and 0.667, so
    // 0.5 draws 400 x 300 at x 0, y 50.
    const double scale = scaleX < scaleY ? scaleX : scaleY;
    const double drawnWidth = imageWidth * scale;
    const double drawnHeight = imageHeight * scale;
    // The offsets come from the exact products, so a truncated size does not shift them.
    FittedRect fitted;
    fitted.x = int((clientWidth - drawnWidth) * 0.5);
    fitted.y = int((clientHeight - drawnHeight) * 0.5);
    fitted.width = int(drawnWidth);
    fitted.height = int(drawnHeight);
    return fitted;
}

static void FillButtonFace(HDC dc, const RECT& area)
{
    const OwnedBrush background(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    FillRect(dc, &area, background.get());
}

static void StretchImage(HDC dc, const FittedRect& fitted, HBITMAP image, const BITMAP& size)
{
    const MemoryDc memoryDc(CreateCompatibleDC(dc));
    const SelectedObject selected(memoryDc.get(), image);
    SetStretchBltMode(dc, HALFTONE);
    // GDI asks for the brush origin to be set after choosing HALFTONE, or the brush is misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, fitted.x, fitted.y, fitted.width, fitted.height, memoryDc.get(), 0, 0,
               size.bmWidth, size.bmHeight, SRCCOPY);
}

void DrawImageFitted(HDC dc, const RECT& client, HBITMAP image)
{
    BITMAP size = {};
    if (!image || !GetObjectW(image, sizeof size, &size) || size.bmWidth <= 0 || size.bmHeight <= 0) {
        FillButtonFace(dc, client);
        return;
    }
    const FittedRect fitted = FitImageRect(client.right - client.left, client.bottom - client.top,
                                           size.bmWidth, size.bmHeight);
    const int left = client.left + fitted.x;
    const int top = client.top + fitted.y;
    StretchImage(dc, {left, top, fitted.width, fitted.height}, image, size);
    // Only the margins get the background, so a repaint does not flash over the picture.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, left, top, left + fitted.width, top + fitted.height);
    FillButtonFace(dc, client);
    RestoreDC(dc, saved);
}
