#pragma once
// The current entry's picture in the thumbnail box and the preview window. Pictures are
// decoded off the UI thread at the size the windows show, the current entry first, then
// the next and the previous ones, and kept in a cache bounded in bytes; both windows
// only draw what the cache holds.
#include <windows.h>

#include "app/messages.h"

#include <memory>
#include <string>
#include <vector>

#include "app/list/file_list.h"
#include "app/preview/picture_cache.h"
#include "app/preview/preview_decoder.h"
#include "pdf/assemble.h"

// The main dialog's timer that waits for a held arrow key to come up.
constexpr UINT_PTR kKeyUpTimerId = 1;
// The longest box side a picture is decoded for: sharp in a full-screen preview window,
// small enough that painting it stays quick.
constexpr int kPreviewLongSide = 2048;

// One press of a key: GetKeyState's value, whose low bit flips with each new press
// and stays through the press's repeats.
struct KeyPress {
    int key = 0;
    SHORT state = 0;
};

// The file list's current entry and the ones before and after it (without a path where
// there is none).
struct PreviewEntries {
    SourceEntry current;
    SourceEntry next;
    SourceEntry previous;
};

struct Preview {
    HWND owner = nullptr;        // the main dialog: the decoder's receiver, the timer's owner
    HWND thumbnail = nullptr;    // the windows it draws into
    HWND window = nullptr;
    std::wstring path;           // the current entry; empty when there is none
    int quarterTurns = 0;        // its own turn, shown on top of its orientation tag
    SourceEntry next;            // decoded ahead of the user
    SourceEntry previous;
    // The current entry's picture is at hand at the size both windows need, or its file
    // does not decode: what they show is final.
    bool decoded = false;
    unsigned decodeCount = 0;    // pictures decoded since start
    PictureCache cache;
    std::unique_ptr<PreviewDecoder> decoder;     // started with the first request
    std::vector<DecodeRequest> requested;        // what the decoder was last asked
    KeyPress pressAtLastChange;
    bool waitForKeyUp = false;
    bool keyUpTimer = false;
};

// The list box's current entry (the one with the focus rectangle) and its neighbours in
// list.
PreviewEntries EntriesAround(HWND listBox, const SourceList& list);

// Makes entries.current the one both windows show and its neighbours the ones decoded
// ahead. Another current entry, or the same one turned, repaints both windows. Decodes
// nothing and asks for no decode itself.
void RefreshPreview(Preview& preview, const PreviewEntries& entries);

// The current entry's picture, at the size both windows need or smaller while a larger
// one decodes; null for no entry, a file that does not decode or a picture not decoded
// yet. Asks the decoder for what the windows need and is missing, unless an arrow key
// held down is still moving the entry on. preview keeps the picture.
HBITMAP CurrentPreviewImage(Preview& preview);

// The same picture, without asking for anything.
HBITMAP KeptPicture(const Preview& preview);

// Paints window's client area from the current entry's picture, inside its WM_PAINT.
void PaintPreview(Preview& preview, HWND window);

// The owner's MSG_PICTURE_DECODED: keeps the decoded pictures and draws the current
// entry's again when it arrived.
void OnPictureDecoded(Preview& preview);

// True while the decoder has a picture waiting, being decoded or not yet kept.
bool IsPreviewDecoding(Preview& preview);

// Joins the decoder and deletes every picture, at the close.
void ClosePreview(Preview& preview);

// The owner's kKeyUpTimerId: once the held key is up, the timer stops and both
// windows are drawn again.
void OnKeyUpPoll(Preview& preview);
