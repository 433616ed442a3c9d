/*
 * Draws an image file centred in a window, scaled to fit with its aspect kept, and does so in two
 * windows for the selected list row. RefreshPreview turns the selection into a path and calls
 * DrawImageFitted for each window; that decodes the file, takes the target rectangle from
 * FitImageRect and stretches the pixels onto the window's DC. No bitmap is kept between calls, so
 * one refresh decodes the same file twice.
 */
#include <string>

#include "app/app_state.h"
#include "imaging/image_codec.h"
#include "imaging/preview.h"
#include "resources/resource.h"

// The smaller ratio wins, so the whole image stays visible: 800x400 in a 400x300 client gives
// ratios 0.5 and 0.75, hence 400x200 at (0, 50). The image sides are divisors and must not be
// zero.
FittedRect FitImageRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight)
{
    const double scaleX = double(clientWidth) / double(imageWidth);
    const double scaleY = double(clientHeight) / double(imageHeight);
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
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &area, background);
    DeleteObject(background);
}

void DrawImageFitted(HWND window, const wchar_t* path)
{
    const std::wstring file = path;
    HDC windowDc = GetDC(window);
    RECT client = {};
    GetClientRect(window, &client);
    // The background goes up first, so a slow decode already shows a blank window.
    FillButtonFace(windowDc, client);
    HBITMAP image = DecodeImageFile(file.c_str());
    if (!image) {
        ReleaseDC(window, windowDc);
        return;
    }
    BITMAP size = {};
    GetObjectW(image, sizeof size, &size);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    const FittedRect fitted = FitImageRect(client.right, client.bottom, size.bmWidth, size.bmHeight);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    SelectObject(memoryDc, image);
    SetStretchBltMode(windowDc, HALFTONE);
    StretchBlt(windowDc, fitted.x, fitted.y, fitted.width, fitted.height, memoryDc, 0, 0,
               size.bmWidth, size.bmHeight, SRCCOPY);
    ReleaseDC(window, windowDc);
    // The memory DC goes before the bitmap, because GDI does not delete a bitmap that is still
    // selected into a DC.
    DeleteDC(memoryDc);
    DeleteObject(image);
}

void RefreshPreview()
{
    const LRESULT index = SendMessageW(appState.fileListBox, LB_GETCURSEL, 0, 0);
    // LB_ERR is -1; an index past the list would read outside it.
    if (index < 0 || size_t(index) >= appState.sourceList.size())
        return;
    const std::wstring path = appState.sourceList[size_t(index)];
    DrawImageFitted(GetDlgItem(appState.mainDialog, IDC_THUMBNAIL), path.c_str());
    DrawImageFitted(appState.previewWindow, path.c_str());
}
