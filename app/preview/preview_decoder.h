#pragma once
// The preview's background decoder: one thread with its own COM apartment and imaging
// factory, decoding the pictures asked of it one after another. It owns copies of what
// it is asked and never touches a window: it posts MSG_PICTURE_DECODED to its receiver
// after each picture, which the UI thread then takes.
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/messages.h"
#include "pdf/assemble.h"


// A picture wanted for entry, fitted into a box of boxWidth x boxHeight pixels.
struct DecodeRequest {
    SourceEntry entry;
    int boxWidth = 0;
    int boxHeight = 0;
};

inline bool operator==(const DecodeRequest& a, const DecodeRequest& b)
{
    return a.entry == b.entry && a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight;
}

struct DecodeResult {
    DecodeRequest request;
    HBITMAP bitmap = nullptr;  // upright, on white; null when the file does not decode
    bool fullSize = false;     // the file's own size
    bool askAgain = false;     // a request for this entry in another box was left out
};

// Made by StartPreviewDecoder; the thread runs until the decoder is destroyed, which
// joins it and deletes the pictures nobody took.
struct PreviewDecoder {
    PreviewDecoder() = default;
    PreviewDecoder(const PreviewDecoder&) = delete;
    PreviewDecoder& operator=(const PreviewDecoder&) = delete;
    ~PreviewDecoder();

    HWND receiver = nullptr;
    std::mutex lock;                     // guards everything below
    std::condition_variable wake;
    std::deque<DecodeRequest> waiting;   // in the order they are to be decoded
    bool running = false;                // a decode has been taken and is not done
    DecodeRequest runningRequest;
    bool runningSuperseded = false;      // its entry was asked for again, in another box
    std::vector<DecodeResult> done;      // decoded, not yet taken
    bool stop = false;
    std::thread thread;
};

// Starts the thread, which reports to receiver. Null when no thread can be started.
std::unique_ptr<PreviewDecoder> StartPreviewDecoder(HWND receiver);

// Replaces the requests still waiting with requests, decoded in their order; a decode
// already running finishes and its picture is delivered all the same. Requests for an
// entry being decoded or decoded and not yet taken are left out: that picture may
// already cover the new box, so it arrives marked askAgain and the caller decides then.
void RequestPictures(PreviewDecoder& decoder, const std::vector<DecodeRequest>& requests);

// The pictures decoded since the last call, oldest first; the caller owns their bitmaps.
std::vector<DecodeResult> TakeDecodedPictures(PreviewDecoder& decoder);

// True while a request waits, runs or has a picture not yet taken.
bool IsDecoderBusy(PreviewDecoder& decoder);
