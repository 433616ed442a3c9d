#pragma once
// WebP files decoded by libwebp into 32-bit BGRA rows (alpha not premultiplied, as
// WIC's 32bppBGRA): portable C++ over the file's bytes in memory, no Windows, so that
// the fuzzer runs it on the host.
#include <cstddef>
#include <cstdint>

enum class WebpResult {
    ok,
    notWebp,        // no RIFF/WEBP signature: some other format
    truncated,      // the file ends before its picture does
    badHeader,      // the chunks or the bitstream's header are not a WebP's
    badData,        // the picture's data do not decode
    unsupported,    // a feature libwebp does not decode
    frameMissing,   // no frame of that index
    outOfMemory,
};

// Bytes that tell a WebP file: "RIFF", its length, "WEBP".
constexpr size_t kWebpSignatureLength = 12;

// Whether data (size bytes, the front of a file) start with a WebP's signature.
bool HasWebpSignature(const uint8_t* data, size_t size);

// The length of the WebP file that data start with, as its RIFF header states it
// (the signature's 8 bytes included): what follows is not the picture's. 0 without
// a signature.
uint64_t WebpFileLength(const uint8_t* data, size_t size);

struct WebpHeader {
    uint32_t width = 0;     // of the canvas: an animation's frames are drawn on it
    uint32_t height = 0;
    bool alpha = false;
    bool animated = false;
    bool lossless = false;  // a still whose picture is VP8L
};

// Reads the header of the WebP file whose first size bytes are at data (the whole file
// or its front). truncated when those bytes do not reach far enough to tell.
WebpResult ReadWebpHeader(const uint8_t* data, size_t size, WebpHeader& header);

// The frames of the whole WebP file at data: 1 for a still.
WebpResult CountWebpFrames(const uint8_t* data, size_t size, uint32_t& frames);

// Whether the decode of the file with header can scale its picture itself (a still):
// an animation's frame comes at the canvas size only.
bool WebpDecodeScales(const WebpHeader& header);

// Decodes frame frameIndex (0 the first) of the whole WebP file at data into width x
// height BGRA pixels at pixels, rows stride bytes apart (at least width x 4, at most
// INT_MAX, as libwebp takes it; badHeader otherwise). A still is scaled by libwebp from
// its own size to width x height; an animation's frame, composed on its canvas from a
// transparent start as a player shows it, needs width x height to be the canvas size
// (badHeader otherwise). Rows already written are left as they are on a failure.
WebpResult DecodeWebpFrame(const uint8_t* data, size_t size, uint32_t frameIndex,
                           uint32_t width, uint32_t height, uint8_t* pixels, size_t stride);
