#include "app/preview/preview.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/preview/fitted_drawing.h"

namespace {

// A held arrow key moves the current entry at the keyboard's repeat rate, faster than
// a photo decodes. While a key repeats nothing is asked of the decoder; the entry it
// stops on is, as soon as the key comes up.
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

SourceEntry CurrentOf(const Preview& preview)
{
    return {preview.path, preview.quarterTurns};
}

SIZE ClientSize(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// The box a picture must fill: the thumbnail box alone while the preview window is
// hidden, else the larger of the two in each direction, at most kPreviewLongSide.
SIZE WantedBox(const Preview& preview)
{
    SIZE box = preview.thumbnail ? ClientSize(preview.thumbnail) : SIZE{};
    if (preview.window && IsWindowVisible(preview.window)) {
        const SIZE shown = ClientSize(preview.window);
        box.cx = std::max(box.cx, shown.cx);
        box.cy = std::max(box.cy, shown.cy);
    }
    return {std::clamp<LONG>(box.cx, 1, kPreviewLongSide),
            std::clamp<LONG>(box.cy, 1, kPreviewLongSide)};
}

bool IsCovered(const Preview& preview, const SourceEntry& entry, SIZE box)
{
    const CachedPicture* picture = FindPicture(preview.cache, entry);
    return picture && PictureCovers(*picture, box.cx, box.cy);
}

void NoteWhetherDecoded(Preview& preview)
{
    preview.decoded = !preview.path.empty() && IsCovered(preview, CurrentOf(preview),
                                                         WantedBox(preview));
}

// The current entry first, then the next and the previous: whichever of them has no
// picture for the box yet.
std::vector<DecodeRequest> WantedPictures(const Preview& preview)
{
    std::vector<DecodeRequest> wanted;
    if (preview.path.empty())
        return wanted;
    const SIZE box = WantedBox(preview);
    const SourceEntry current = CurrentOf(preview);
    const SourceEntry* entries[] = {&current, &preview.next, &preview.previous};
    for (const SourceEntry* entry : entries) {
        const bool listed = std::any_of(wanted.begin(), wanted.end(), [&](const DecodeRequest& request) {
            return request.entry == *entry;
        });
        if (!entry->path.empty() && !listed && !IsCovered(preview, *entry, box))
            wanted.push_back({*entry, int(box.cx), int(box.cy)});
    }
    return wanted;
}

void AskForWantedPictures(Preview& preview)
{
    std::vector<DecodeRequest> wanted = WantedPictures(preview);
    if (wanted == preview.requested)
        return;
    if (!preview.decoder && !wanted.empty())
        preview.decoder = StartPreviewDecoder(preview.owner);
    if (preview.decoder)
        RequestPictures(*preview.decoder, wanted);
    preview.requested = std::move(wanted);
}

}  // namespace

PreviewEntries EntriesAround(HWND listBox, const SourceList& list)
{
    PreviewEntries entries;
    const LRESULT index = SendMessageW(listBox, LB_GETCARETINDEX, 0, 0);
    if (index < 0 || size_t(index) >= list.size())
        return entries;
    entries.current = list[size_t(index)];
    if (size_t(index) + 1 < list.size())
        entries.next = list[size_t(index) + 1];
    if (index > 0)
        entries.previous = list[size_t(index) - 1];
    return entries;
}

void OnKeyUpPoll(Preview& preview)
{
    if (IsStillHeld(preview.pressAtLastChange))
        return;
    KillTimer(preview.owner, kKeyUpTimerId);
    preview.keyUpTimer = false;
    InvalidatePreviewWindows(preview);
}

void ClosePreview(Preview& preview)
{
    preview.decoder.reset();
    preview.requested.clear();
    ClearPictures(preview.cache);
    preview.decoded = false;
}

// Nothing is asked of the decoder here: that waits for the next paint, which the
// message queue delivers only when no input is pending, so a selection change that a
// queued key press or click supersedes is never decoded.
void RefreshPreview(Preview& preview, const PreviewEntries& entries)
{
    preview.next = entries.next;
    preview.previous = entries.previous;
    if (entries.current == CurrentOf(preview))
        return;
    preview.path = entries.current.path;
    preview.quarterTurns = entries.current.quarterTurns;
    NoteWhetherDecoded(preview);
    NoteKeyAtChange(preview);
    InvalidatePreviewWindows(preview);
}

HBITMAP KeptPicture(const Preview& preview)
{
    if (preview.path.empty())
        return nullptr;
    const CachedPicture* picture = FindPicture(preview.cache, CurrentOf(preview));
    return picture ? picture->bitmap.get() : nullptr;
}

HBITMAP CurrentPreviewImage(Preview& preview)
{
    if (!IsKeyRepeating(preview))
        AskForWantedPictures(preview);
    NoteWhetherDecoded(preview);
    TouchPicture(preview.cache, CurrentOf(preview));
    return KeptPicture(preview);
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

void OnPictureDecoded(Preview& preview)
{
    if (!preview.decoder)
        return;
    const SourceEntry current = CurrentOf(preview);
    bool repaint = false;
    for (DecodeResult& result : TakeDecodedPictures(*preview.decoder)) {
        ++preview.decodeCount;
        // A picture asked for again in another box is asked for at the next paint,
        // which leaves it out if this one covers that box.
        repaint = repaint || result.request.entry == current || result.askAgain;
        if (result.askAgain)
            preview.requested.clear();
        StorePicture(preview.cache, result.request.entry, result.bitmap, result.fullSize,
                     current);
    }
    NoteWhetherDecoded(preview);
    if (repaint)
        InvalidatePreviewWindows(preview);
}

bool IsPreviewDecoding(Preview& preview)
{
    return preview.decoder && IsDecoderBusy(*preview.decoder);
}
