// libFuzzer harness: arbitrary bytes as a WebP file through our reading of it
// (signature, RIFF length, header, frame count) and libwebp's decode of its frames
// into exactly sized buffers: the first frame at the canvas size, a still also scaled
// down, an animation's second frame, and a frame past the last. Aborts when a decode
// that the header admits breaks the contract (a missing frame not named as missing, a
// success where the frame count says there is none); ASan and UBSan, which libwebp
// is built with too, catch the rest.
// Build and run: bash scripts/fuzz.sh [SECONDS]
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/webp_decoder.h"

namespace {

// Canvases beyond this are skipped: the program's own budget is far larger, but the
// fuzzer would spend its time filling pixels.
constexpr uint64_t kFuzzPixels = 1 << 14;

WebpResult DecodeInto(const uint8_t* data, size_t size, uint32_t frame, uint32_t width,
                      uint32_t height, size_t padding)
{
    const size_t stride = size_t(width) * 4 + padding;
    // Exactly the bytes the rows need: the last row has no padding after it.
    std::vector<uint8_t> pixels(stride * (height - 1) + size_t(width) * 4);
    return DecodeWebpFrame(data, size, frame, width, height, pixels.data(), stride);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool signature = HasWebpSignature(data, size);
    if ((WebpFileLength(data, size) != 0) != signature)
        std::abort();
    WebpHeader header;
    const WebpResult read = ReadWebpHeader(data, size, header);
    if ((read == WebpResult::notWebp) == signature)
        std::abort();
    // The front alone, as the program first reads it.
    WebpHeader front;
    ReadWebpHeader(data, size / 2, front);
    if (read != WebpResult::ok)
        return 0;
    if (header.width == 0 || header.height == 0)
        std::abort();
    uint32_t frames = 0;
    const WebpResult counted = CountWebpFrames(data, size, frames);
    if (uint64_t(header.width) * header.height > kFuzzPixels)
        return 0;
    const WebpResult first = DecodeInto(data, size, 0, header.width, header.height, 12);
    if (first == WebpResult::ok && counted == WebpResult::ok && frames == 0)
        std::abort();
    if (WebpDecodeScales(header)) {
        DecodeInto(data, size, 0, (header.width + 2) / 3, (header.height + 1) / 2, 0);
        DecodeInto(data, size, 0, 1, 1, 4);
    } else {
        DecodeInto(data, size, 1, header.width, header.height, 0);
    }
    if (counted == WebpResult::ok) {
        const WebpResult past = DecodeInto(data, size, frames, header.width, header.height, 0);
        if (past == WebpResult::ok || (first == WebpResult::ok && past != WebpResult::frameMissing))
            std::abort();
    }
    return 0;
}
