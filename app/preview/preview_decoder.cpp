/*
 * Decodes pictures on one worker thread and hands them back through a queue. RequestPictures
 * replaces the waiting requests, the worker takes them from the front and decodes without holding
 * the lock, and DeliverPicture queues the result and posts a message to the receiver, which
 * collects with TakeDecodedPictures. One mutex guards the queues, the stop flag and the state of
 * the running request.
 */
#include "app/preview/preview_decoder.h"

#include <wrl/client.h>

#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "imaging/image_decode.h"
#include "imaging/image_transform.h"
#include "imaging/shown_picture.h"
#include "pdf/orientation.h"
#include "platform/handles.h"

using Microsoft::WRL::ComPtr;

namespace {

DecodeResult Decode(IWICImagingFactory* factory, const DecodeRequest& request)
{
    const wchar_t* path = request.entry.path.c_str();
    const int orientation =
        TurnOrientation(ReadImageFileOrientation(path), request.entry.quarterTurns);
    ShownPicture picture;
    DecodeShownPicture(factory, path, orientation, UINT(request.boxWidth),
                       UINT(request.boxHeight), &picture);
    return {request, picture.bitmap, picture.fullSize};
}

// Waits for the next request; false once the decoder is to stop.
bool TakeRequest(PreviewDecoder& decoder, DecodeRequest& request)
{
    std::unique_lock<std::mutex> held(decoder.lock);
    // The condition is tested before sleeping, so a request queued before the worker got here is
    // not missed.
    decoder.wake.wait(held, [&] { return decoder.stop || !decoder.waiting.empty(); });
    if (decoder.stop)
        return false;
    request = std::move(decoder.waiting.front());
    decoder.waiting.pop_front();
    // Set under the same lock as the pop, so IsDecoderBusy sees the request either as waiting or
    // as running.
    decoder.running = true;
    decoder.runningRequest = request;
    decoder.runningSuperseded = false;
    return true;
}

void DeliverPicture(PreviewDecoder& decoder, DecodeResult result)
{
    {
        const std::lock_guard<std::mutex> held(decoder.lock);
        result.askAgain = decoder.runningSuperseded;
        decoder.done.push_back(result);
        decoder.running = false;
    }
    // Several results may be queued by the time one message is handled; a later message may then
    // find none.
    PostMessageW(decoder.receiver, MSG_PICTURE_DECODED, 0, 0);
}

// A request for an entry whose picture is being made or waits to be taken is left
// out; when it asks for another box, that picture says so.
bool LeaveOutForItsPicture(PreviewDecoder& decoder, const DecodeRequest& request)
{
    if (decoder.running && request.entry == decoder.runningRequest.entry) {
        // If the entry is being decoded for 200 x 200 and is now asked for at 1000 x 800, this
        // becomes true and DeliverPicture copies it to askAgain. A later matching request does not
        // clear it.
        decoder.runningSuperseded |= !(request == decoder.runningRequest);
        return true;
    }
    for (DecodeResult& result : decoder.done) {
        if (result.request.entry == request.entry) {
            result.askAgain |= !(request == result.request);
            return true;
        }
    }
    return false;
}

void RunDecoder(PreviewDecoder* decoder)
{
    // Declared before the factory, so it is destroyed after the factory has been released.
    const ComApartment com(COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory;
    CreateImagingFactory(factory.GetAddressOf());
    DecodeRequest request;
    while (TakeRequest(*decoder, request))
        DeliverPicture(*decoder, Decode(factory.Get(), request));
}

}  // namespace

// Sets stop under the lock so that the worker cannot miss it between its test and its sleep. A
// decode in progress is finished before the join returns; results nobody took are deleted after
// it.
PreviewDecoder::~PreviewDecoder()
{
    {
        const std::lock_guard<std::mutex> held(lock);
        stop = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
    for (const DecodeResult& result : done)
        if (result.bitmap)
            DeleteObject(result.bitmap);
}

std::unique_ptr<PreviewDecoder> StartPreviewDecoder(HWND receiver)
{
    std::unique_ptr<PreviewDecoder> decoder(new (std::nothrow) PreviewDecoder);
    if (!decoder)
        return nullptr;
    // Set before the thread starts, because the worker reads it without the lock.
    decoder->receiver = receiver;
    try {
        decoder->thread = std::thread(RunDecoder, decoder.get());
    } catch (const std::system_error&) {
        return nullptr;   // out of threads: the windows stay blank, the list works on
    }
    return decoder;
}

void RequestPictures(PreviewDecoder& decoder, const std::vector<DecodeRequest>& requests)
{
    {
        const std::lock_guard<std::mutex> held(decoder.lock);
        // Requests not yet started are dropped; an empty list therefore cancels everything but the
        // running decode.
        decoder.waiting.clear();
        for (const DecodeRequest& request : requests)
            if (!LeaveOutForItsPicture(decoder, request))
                decoder.waiting.push_back(request);
    }
    decoder.wake.notify_one();
}

std::vector<DecodeResult> TakeDecodedPictures(PreviewDecoder& decoder)
{
    const std::lock_guard<std::mutex> held(decoder.lock);
    // The bitmaps pass to the caller, and the emptied queue keeps the destructor from deleting
    // them.
    return std::exchange(decoder.done, {});
}

bool IsDecoderBusy(PreviewDecoder& decoder)
{
    const std::lock_guard<std::mutex> held(decoder.lock);
    return decoder.running || !decoder.waiting.empty() || !decoder.done.empty();
}
