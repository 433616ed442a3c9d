/*
 * Decodes WebP bytes held in memory into BGRA rows that the caller provides, and reports every
 * failure as a WebpResult. Signature and header checks can run on just the front of a file, while
 * counting frames and decoding first require every byte the RIFF header promises. A decode reads
 * the header again, then takes one of two paths: a still goes straight into the caller's rows,
 * scaled if needed, and an animation is played up to the wanted frame and copied out. No state is
 * kept between calls.
 */
#include "imaging/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

// The caller picks what a malformed stream means at its stage: a bitstream error becomes badHeader
// while features are read, but badData once pixels are being decoded.
WebpResult FromStatus(VP8StatusCode status, WebpResult malformed)
{
    switch (status) {
    case VP8_STATUS_OK:
        return WebpResult::ok;
    case VP8_STATUS_OUT_OF_MEMORY:
        return WebpResult::outOfMemory;
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return WebpResult::unsupported;
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return WebpResult::truncated;
    default:
        return malformed;
    }
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The whole file, signature checked: the demuxer and the animation decoder want one.
WebpResult CheckWhole(const uint8_t* data, size_t size)
{
    if (!HasWebpSignature(data, size))
        return WebpResult::notWebp;
    // Extra bytes after the picture are accepted. With a stated length of 108, a size of 107 is
    // truncated, while 108 or 200 passes.
    return WebpFileLength(data, size) > size ? WebpResult::truncated : WebpResult::ok;
}

WebpResult DecodeStill(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                       uint8_t* pixels, size_t stride)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return WebpResult::unsupported;
    const VP8StatusCode features = WebPGetFeatures(data, size, &config.input);
    if (features != VP8_STATUS_OK)
        return FromStatus(features, WebpResult::badHeader);
    if (uint32_t(config.input.width) != width || uint32_t(config.input.height) != height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = int(width);
        config.options.scaled_height = int(height);
    }
    config.output.colorspace = MODE_BGRA;
    // libwebp writes directly into the caller's rows, so WebPFreeDecBuffer below does not free
    // them.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = int(stride);
    // The last row needs only its pixels, not a full stride: width 3, height 2 and stride 16 give
    // 16 + 12 = 28 bytes. A height of 0 would wrap here; DecodeWebpFrame rejects it beforehand.
    config.output.u.RGBA.size = stride * (height - 1) + size_t(width) * 4;
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    return FromStatus(status, WebpResult::badData);
}

WebpResult DecodeAnimationFrame(const uint8_t* data, size_t size, uint32_t frameIndex,
                                uint32_t width, uint32_t height, uint8_t* pixels,
                                size_t stride)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return WebpResult::unsupported;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData file = {data, size};
    // The decoder reads from data without copying it, so those bytes must stay in place until it
    // is deleted on return.
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&file, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
        return WebpResult::badHeader;
    if (info.canvas_width != width || info.canvas_height != height)
        return WebpResult::badHeader;
    if (frameIndex >= info.frame_count)
        return WebpResult::frameMissing;
    uint8_t* canvas = nullptr;
    // A frame may build on the canvas left by earlier ones, so index 2 takes three decodes,
    // starting from frame 0.
    for (uint32_t frame = 0; frame <= frameIndex; ++frame) {
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
            return WebpResult::badData;
    }
    // The canvas belongs to the decoder and its rows are packed, while the caller's may be padded,
    // hence a copy row by row.
    const size_t rowBytes = size_t(width) * 4;
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pixels + y * stride, canvas + y * rowBytes, rowBytes);
    return WebpResult::ok;
}

}  // namespace

bool HasWebpSignature(const uint8_t* data, size_t size)
{
    // The size test comes first so that neither compare reads past a short buffer.
    return size >= kWebpSignatureLength && std::memcmp(data, "RIFF", 4) == 0 &&
           std::memcmp(data + 8, "WEBP", 4) == 0;
}

uint64_t WebpFileLength(const uint8_t* data, size_t size)
{
    if (!HasWebpSignature(data, size))
        return 0;
    // The length is little-endian: bytes 1A 02 00 00 give 538, and the file length is then 546.
    const uint32_t riffLength = uint32_t(data[4]) | uint32_t(data[5]) << 8 |
                                uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    // Widened before the addition, so a length near the 32-bit maximum does not wrap to a small
    // one.
    return uint64_t(riffLength) + 8;
}

WebpResult ReadWebpHeader(const uint8_t* data, size_t size, WebpHeader& header)
{
    // Reset first, so a failed read leaves default values and nothing from an earlier file.
    header = WebpHeader();
    if (!HasWebpSignature(data, size))
        return WebpResult::notWebp;
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status != VP8_STATUS_OK)
        return FromStatus(status, WebpResult::badHeader);
    if (features.width <= 0 || features.height <= 0)
        return WebpResult::badHeader;
    header.width = uint32_t(features.width);
    header.height = uint32_t(features.height);
    header.alpha = features.has_alpha != 0;
    header.animated = features.has_animation != 0;
    header.lossless = features.format == 2;
    return WebpResult::ok;
}

WebpResult CountWebpFrames(const uint8_t* data, size_t size, uint32_t& frames)
{
    frames = 0;
    const WebpResult whole = CheckWhole(data, size);
    if (whole != WebpResult::ok)
        return whole;
    const WebPData file = {data, size};
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&file));
    if (!demuxer)
        return WebpResult::badHeader;
    frames = WebPDemuxGetI(demuxer.get(), WEBP_FF_FRAME_COUNT);
    return frames > 0 ? WebpResult::ok : WebpResult::badHeader;
}

bool WebpDecodeScales(const WebpHeader& header)
{
    return !header.animated;
}

WebpResult DecodeWebpFrame(const uint8_t* data, size_t size, uint32_t frameIndex,
                           uint32_t width, uint32_t height, uint8_t* pixels, size_t stride)
{
    WebpHeader header;
    WebpResult result = CheckWhole(data, size);
    if (result == WebpResult::ok)
        result = ReadWebpHeader(data, size, header);
    if (result != WebpResult::ok)
        return result;
    // Dividing the stride avoids overflow in width * 4: for width 100, stride 400 passes and 399
    // fails. The upper bound keeps the stride's later cast to int exact.
    if (width == 0 || height == 0 || stride / 4 < width || stride > size_t(INT_MAX))
        return WebpResult::badHeader;
    if (header.animated)
        return DecodeAnimationFrame(data, size, frameIndex, width, height, pixels, stride);
    if (frameIndex > 0)
        return WebpResult::frameMissing;
    return DecodeStill(data, size, width, height, pixels, stride);
}
