#include <string>

#include "app/app_state.h"
#include "imaging/image_codec.h"
#include "imaging/image_transform.h"
#include "imaging/preview.h"
#include "resources/resource.h"

namespace {

// Large enough for a sharp picture in a full-screen preview window, small enough that
// painting it stays quick.
constexpr UINT kPreviewLongSide = 2048;

// A held arrow key moves the current entry at the keyboard's repeat rate, faster than
// a photo decodes. While a key repeats nothing is decoded; the entry it stops on is,
// as soon as the key comes up.
constexpr int kNavigationKeys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT,
                                   VK_PRIOR, VK_NEXT, VK_HOME, VK_END};
constexpr UINT kKeyUpPollInterval = 30;  // milliseconds

// One press of a key: GetKeyState's value, whose low bit flips with each new press
// and stays through the press's repeats.
struct KeyPress {
    int key = 0;
    SHORT state = 0;
};
KeyPress pressAtLastChange;
bool waitForKeyUp = false;
UINT_PTR keyUpTimer = 0;

KeyPress HeldNavigationKey()
{
    for (int key : kNavigationKeys) {
        const SHORT state = GetKeyState(key);
        if (state < 0)
            return {key, state};
    }
    return {};
}

bool IsStillHeld(const KeyPress& press)
{
    return press.key != 0 && GetKeyState(press.key) == press.state;
}

void InvalidatePreviewWindows()
{
    InvalidateRect(GetDlgItem(appState.mainDialog, IDC_THUMBNAIL), nullptr, FALSE);
    if (appState.previewWindow)
        InvalidateRect(appState.previewWindow, nullptr, FALSE);
}

// A second change within one press of the same key is a repeat.
void NoteKeyAtChange()
{
    const KeyPress press = HeldNavigationKey();
    waitForKeyUp = press.key != 0 && press.key == pressAtLastChange.key &&
                   press.state == pressAtLastChange.state;
    pressAtLastChange = press;
}

void CALLBACK PollForKeyUp(HWND, UINT, UINT_PTR, DWORD)
{
    if (IsStillHeld(pressAtLastChange) && IsWindow(appState.mainDialog))
        return;
    KillTimer(nullptr, keyUpTimer);
    keyUpTimer = 0;
    InvalidatePreviewWindows();
}

// True while the current entry came from a repeating key that is still down; the poll
// then repaints both windows once it comes up.
bool IsKeyRepeating()
{
    if (!waitForKeyUp)
        return false;
    if (!IsStillHeld(pressAtLastChange)) {
        waitForKeyUp = false;
        return false;
    }
    if (!keyUpTimer)
        keyUpTimer = SetTimer(nullptr, 0, kKeyUpPollInterval, PollForKeyUp);
    return true;
}

}  // namespace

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
    NoteKeyAtChange();
    InvalidatePreviewWindows();
}

// Shown as a viewer shows it, and as its page will: upright, transparency on white.
HBITMAP CurrentPreviewImage()
{
    PreviewImage& kept = appState.previewImage;
    if (!kept.decoded && !kept.path.empty() && !IsKeyRepeating()) {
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
