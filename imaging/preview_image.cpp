#include <string>

#include "app/app_state.h"
#include "imaging/image_codec.h"
#include "imaging/image_transform.h"
#include "imaging/preview.h"
#include "resources/resource.h"

// Large enough for a sharp picture in a full-screen preview window, small enough that
// painting it stays quick.
constexpr UINT kPreviewLongSide = 2048;

// The entry with the list box's focus rectangle, which in this extended-selection list
// need not be selected; empty when the list is.
static std::wstring CurrentEntryPath()
{
    const LRESULT index = SendMessageW(appState.fileListBox, LB_GETCARETINDEX, 0, 0);
    if (index < 0 || size_t(index) >= appState.sourceList.size())
        return {};
    return appState.sourceList[size_t(index)];
}

void ReleasePreviewImage()
{
    PreviewImage& kept = appState.previewImage;
    if (kept.bitmap)
        DeleteObject(kept.bitmap);
    kept.bitmap = nullptr;
    kept.decoded = false;
}

static void InvalidatePreviewWindows()
{
    InvalidateRect(GetDlgItem(appState.mainDialog, IDC_THUMBNAIL), nullptr, FALSE);
    if (appState.previewWindow)
        InvalidateRect(appState.previewWindow, nullptr, FALSE);
}

// Nothing is decoded here: the decode waits for the next paint, which the message queue
// delivers only when no input is pending, so a selection change that a queued key
// press or click supersedes is never decoded.
void RefreshPreview()
{
    std::wstring current = CurrentEntryPath();
    PreviewImage& kept = appState.previewImage;
    if (current == kept.path)
        return;
    ReleasePreviewImage();
    kept.path = std::move(current);
    InvalidatePreviewWindows();
}

// Shown as a viewer shows it, and as its page will: upright, transparency on white.
HBITMAP CurrentPreviewImage()
{
    PreviewImage& kept = appState.previewImage;
    if (!kept.decoded && !kept.path.empty()) {
        kept.decoded = true;
        ++kept.decodeCount;
        HBITMAP decoded = DecodeImageFile(nullptr, kept.path.c_str(),
                                          DecodeLimits{kDecodePixelBudget, kPreviewLongSide},
                                          nullptr);
        kept.bitmap = UprightOnWhite(decoded, ReadImageFileOrientation(kept.path.c_str()));
    }
    return kept.bitmap;
}

void PaintCurrentImage(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client = {};
    GetClientRect(window, &client);
    DrawImageFitted(dc, client, CurrentPreviewImage());
    EndPaint(window, &paint);
}
