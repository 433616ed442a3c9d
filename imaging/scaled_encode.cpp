#include "imaging/scaled_encode.h"

#include <algorithm>
#include <new>
#include <vector>

#include "imaging/jpeg_encoder.h"
#include "imaging/jpeg_scaled_decoder.h"
#include "imaging/lossless_encode.h"
#include "imaging/pixel_scaler.h"

// The encoders ask for strips no larger than the sources give.
static_assert(kJpegStripRows <= kImageStripRows, "a JPEG strip is larger than an image strip");

namespace {

// Each source below gives rows top .. top + rows - 1 (at most kImageStripRows) of a
// picture composed on white, in order from the top, and from row 0 again when asked.

struct SectionSource {
    SectionStrips strips;
    HRESULT operator()(UINT top, UINT, const BYTE*& pixels, size_t& stride)
    {
        return ReadSectionStrip(strips, top, pixels, stride);
    }
};

struct WicSource {
    ImageStrips& strips;
    HRESULT operator()(UINT top, UINT rows, const BYTE*& pixels, size_t& stride)
    {
        return ReadImageStrip(strips, top, rows, pixels, stride);
    }
};

// A JPEG decodes front to back only: row 0 asked anew opens it again.
struct JpegSource {
    const wchar_t* path;
    FrameSize box;
    ScaledJpegRowsPtr rows{};
    ScaledJpegSize size{};
    UINT nextRow = 0;
    std::vector<BYTE> strip{};

    HRESULT operator()(UINT top, UINT count, const BYTE*& pixels, size_t& stride)
    {
        if (top == 0 && nextRow > 0) {
            // The memory it keeps was claimed at the first opening and is still held.
            const HRESULT status =
                OpenScaledJpegRows(path, box.width, box.height, nullptr, rows, size);
            if (FAILED(status))
                return status;
            nextRow = 0;
        }
        if (top != nextRow || count > kImageStripRows)
            return E_INVALIDARG;
        stride = size_t(size.width) * 4;
        pixels = strip.data();
        const HRESULT status = ReadScaledJpegRows(*rows, count, strip.data(), stride);
        if (SUCCEEDED(status))
            nextRow += count;
        return status;
    }
};

// The picture of source, of sourceWidth x sourceHeight, area-averaged to the target
// size, as a strip reader for the encoders: asked for row 0 anew, it starts over.
template <typename Source>
struct ScaledReader {
    Source& source;
    UINT sourceWidth;
    UINT sourceHeight;
    UINT targetWidth;
    UINT targetHeight;
    PixelScaler scaler{};
    std::vector<BYTE> strip{};
    const BYTE* held = nullptr;     // source rows read and not yet added
    size_t heldStride = 0;
    UINT heldRows = 0;
    UINT nextSourceRow = 0;
    UINT targetRowsDone = 0;

    bool Start()
    {
        held = nullptr;
        heldRows = 0;
        nextSourceRow = 0;
        targetRowsDone = 0;
        return StartPixelScaler(scaler, sourceWidth, sourceHeight, targetWidth, targetHeight);
    }

    HRESULT AddNextSourceRow(BYTE* target, bool& completed)
    {
        if (heldRows == 0) {
            if (nextSourceRow >= sourceHeight)
                return E_UNEXPECTED;
            const UINT rows = std::min(kImageStripRows, sourceHeight - nextSourceRow);
            const HRESULT status = source(nextSourceRow, rows, held, heldStride);
            if (FAILED(status))
                return status;
            nextSourceRow += rows;
            heldRows = rows;
        }
        completed = AddSourceRow(scaler, held, target);
        held += heldStride;
        --heldRows;
        return S_OK;
    }

    HRESULT operator()(UINT top, UINT rows, const BYTE*& pixels, size_t& stride)
    {
        if (top == 0 && targetRowsDone > 0 && !Start())
            return E_OUTOFMEMORY;
        if (top != targetRowsDone || rows > kImageStripRows)
            return E_INVALIDARG;
        stride = size_t(targetWidth) * 4;
        for (UINT row = 0; row < rows; ++row) {
            bool completed = false;
            while (!completed) {
                const HRESULT status = AddNextSourceRow(strip.data() + row * stride, completed);
                if (FAILED(status))
                    return status;
            }
        }
        targetRowsDone += rows;
        pixels = strip.data();
        return S_OK;
    }
};

template <typename Reader>
HRESULT WriteRows(Reader& reader, UINT width, UINT height, const PictureFile& file)
{
    if (file.lossless)
        return WriteLosslessFromStrips(file.path, width, height, reader, file.form);
    return WriteJpegFromStrips(file.path, width, height, file.quality, reader);
}

// Writes the width x height picture of source at target, a side no larger than its own.
template <typename Source>
HRESULT WriteScaled(Source& source, UINT width, UINT height, FrameSize target,
                    const PictureFile& file)
{
    if (target.width == 0 || target.height == 0)
        return E_INVALIDARG;
    target.width = std::min(target.width, width);
    target.height = std::min(target.height, height);
    if (target.width == width && target.height == height)
        return WriteRows(source, width, height, file);
    const size_t stripBytes = PixelRowBytes(target.width);
    if (stripBytes == 0 || stripBytes > SIZE_MAX / kImageStripRows)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    ScaledReader<Source> scaled{source, width, height, target.width, target.height};
    try {
        scaled.strip.resize(stripBytes * kImageStripRows);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (!scaled.Start())
        return E_OUTOFMEMORY;
    return WriteRows(scaled, target.width, target.height, file);
}

}  // namespace

HRESULT WriteSectionScaled(HBITMAP image, FrameSize target, const PictureFile& file)
{
    SectionSource source;
    if (!OpenSectionStrips(image, source.strips))
        return E_INVALIDARG;
    return WriteScaled(source, source.strips.width, source.strips.height, target, file);
}

HRESULT WriteStripsScaled(ImageStrips& strips, FrameSize target, const PictureFile& file)
{
    WicSource source{strips};
    return WriteScaled(source, strips.width, strips.height, target, file);
}

HRESULT WriteJpegFileScaled(const wchar_t* path, FrameSize target, const DecodeLimits& limits,
                            const PictureFile& file)
{
    JpegSource source{path, target};
    HRESULT status =
        OpenScaledJpegRows(path, target.width, target.height, &limits, source.rows, source.size);
    if (FAILED(status))
        return status;
    // The rows of a strip, in 32-bit sizes as the encoders take them.
    const uint64_t stripBytes = uint64_t(source.size.width) * 4 * kImageStripRows;
    if (stripBytes > UINT32_MAX)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    try {
        source.strip.resize(size_t(stripBytes));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    status = WriteScaled(source, source.size.width, source.size.height, target, file);
    if (SUCCEEDED(status))
        status = FinishScaledJpegRows(*source.rows);
    return status;
}
