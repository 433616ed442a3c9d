#include "app/preview.h"

#include <string>
#include <utility>

#include "app/fitted_drawing.h"
#include "imaging/image_decode.h"
#include "imaging/image_transform.h"
#include "pdf/orientation.h"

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

void InvalidatePreviewWindows(const Preview& preview)
{
    if (preview.thumbnail)
        InvalidateRect(preview.thumbnail, nullptr, FALSE);
    if (preview.window)
        InvalidateRect(preview.window, nullptr, FALSE);
}

// A second change within one press of the same key is a repeat.
void NoteKeyAtChange(Preview& preview)
{
    const KeyPress press = HeldNavigationKey();
    preview.waitForKeyUp = press.key != 0 && press.key == preview.pressAtLastChange.key &&
                           press.state == preview.pressAtLastChange.state;
    preview.pressAtLastChange = press;
}

// True while the current entry came from a repeating key that is still down; the poll
// then repaints both windows once it comes up.
bool IsKeyRepeating(Preview& preview)
{
    if (!preview.waitForKeyUp)
        return false;
    if (!IsStillHeld(preview.pressAtLastChange)) {
        preview.waitForKeyUp = false;
        return false;
    }
    if (!preview.keyUpTimer)
        preview.keyUpTimer =
            SetTimer(preview.owner, kKeyUpTimerId, kKeyUpPollInterval, nullptr) != 0;
    return true;
}

}  // namespace

void OnKeyUpPoll(Preview& preview)
{
    if (IsStillHeld(preview.pressAtLastChange))
        return;
    KillTimer(preview.owner, kKeyUpTimerId);
    preview.keyUpTimer = false;
    InvalidatePreviewWindows(preview);
}

void ReleasePreviewImage(Preview& preview)
{
    preview.bitmap.reset();
    preview.decoded = false;
}

// Nothing is decoded here: the decode waits for the next paint, which the message queue
// delivers only when no input is pending, so a selection change that a queued key
// press or click supersedes is never decoded.
void RefreshPreview(Preview& preview, const SourceEntry& current)
{
    if (current.path == preview.path && current.quarterTurns == preview.quarterTurns)
        return;
    ReleasePreviewImage(preview);
    preview.path = current.path;
    preview.quarterTurns = current.quarterTurns;
    NoteKeyAtChange(preview);
    InvalidatePreviewWindows(preview);
}

// Shown as a viewer shows it, and as its page will: upright, transparency on white.
HBITMAP CurrentPreviewImage(Preview& preview)
{
    if (!preview.decoded && !preview.path.empty() && !IsKeyRepeating(preview)) {
        preview.decoded = true;
        ++preview.decodeCount;
        HBITMAP decoded = nullptr;
        DecodeImageFile(nullptr, preview.path.c_str(),
                        DecodeLimits{kDecodePixelBudget, kPreviewLongSide}, nullptr, &decoded);
        const int orientation = TurnOrientation(ReadImageFileOrientation(preview.path.c_str()),
                                                preview.quarterTurns);
        preview.bitmap.reset(UprightOnWhite(decoded, orientation));
    }
    return preview.bitmap.get();
}

void PaintPreview(Preview& preview, HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client = {};
    GetClientRect(window, &client);
    DrawImageFitted(dc, client, CurrentPreviewImage(preview));
    EndPaint(window, &paint);
}
