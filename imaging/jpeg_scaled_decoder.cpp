#include "imaging/jpeg_scaled_decoder.h"

#include <cstdint>
#include <memory>
#include <new>

#include "platform/handles.h"
#include "platform/long_path.h"
#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/jpeg_library.h"

#include <jerror.h>

namespace {

// File bytes read at a time.
constexpr size_t kInputBufferSize = 64 * 1024;
// libjpeg's own allocations for one decode; past it the decode fails (a progressive
// file keeps the coefficients of the whole picture: about 36 MB for 12 megapixels).
constexpr long kDecodeMemoryLimit = 512L * 1024 * 1024;
// Rows asked of libjpeg at a time, written straight into the bitmap.
constexpr UINT kRowsAtATime = 16;

uint64_t ScaledSide(uint64_t side, UINT denominator)
{
    return (side + denominator - 1) / denominator;
}

// side x numerator / denominator to the nearest whole number, in 64 bits.
uint64_t ProportionalSide(UINT side, UINT numerator, UINT denominator)
{
    return (2 * uint64_t(side) * numerator + denominator) / (2 * uint64_t(denominator));
}

struct FileSource {
    jpeg_source_mgr manager;  // first: libjpeg's pointer to it is ours too
    HANDLE file;
    JOCTET* buffer;
    bool readAny;
};

FileSource& SourceOf(j_decompress_ptr info)
{
    return *reinterpret_cast<FileSource*>(info->src);
}

void StartSource(j_decompress_ptr) {}
void EndSource(j_decompress_ptr) {}

// Unlike libjpeg's own source, the end of the file is an error, not a made-up end
// marker: a cut file gives no picture.
boolean FillBuffer(j_decompress_ptr info)
{
    FileSource& source = SourceOf(info);
    DWORD read = 0;
    if (!ReadFile(source.file, source.buffer, DWORD(kInputBufferSize), &read, nullptr))
        FailJpeg(reinterpret_cast<j_common_ptr>(info), HRESULT_FROM_WIN32(GetLastError()),
                 JERR_FILE_READ);
    if (read == 0)
        FailJpeg(reinterpret_cast<j_common_ptr>(info), HRESULT_FROM_WIN32(ERROR_HANDLE_EOF),
                 source.readAny ? JERR_INPUT_EOF : JERR_INPUT_EMPTY);
    source.readAny = true;
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = read;
    return TRUE;
}

// Skipped segments (EXIF, ICC profiles, thumbnails) are passed over in the file.
void SkipBytes(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    FileSource& source = SourceOf(info);
    if (size_t(count) <= source.manager.bytes_in_buffer) {
        source.manager.next_input_byte += count;
        source.manager.bytes_in_buffer -= size_t(count);
        return;
    }
    LARGE_INTEGER distance = {};
    distance.QuadPart = LONGLONG(count) - LONGLONG(source.manager.bytes_in_buffer);
    source.manager.bytes_in_buffer = 0;
    // A skip past the end shows as the end of the file at the next read.
    if (!SetFilePointerEx(source.file, distance, nullptr, FILE_CURRENT))
        FailJpeg(reinterpret_cast<j_common_ptr>(info), HRESULT_FROM_WIN32(GetLastError()),
                 JERR_FILE_READ);
}

// A JPEG in memory; as for a file, its end is an error.
boolean FailAtTheEnd(j_decompress_ptr info)
{
    FailJpeg(reinterpret_cast<j_common_ptr>(info), HRESULT_FROM_WIN32(ERROR_HANDLE_EOF),
             JERR_INPUT_EOF);
}

void SkipInMemory(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *info->src;
    const size_t skipped = size_t(count) < source.bytes_in_buffer ? size_t(count)
                                                                  : source.bytes_in_buffer;
    source.next_input_byte += skipped;
    source.bytes_in_buffer -= skipped;
}

}  // namespace

// libjpeg's decompressor on one file or buffer, from its header on. Plain data for
// libjpeg beside the file and the buffer that the owner closes.
struct ScaledJpegRows {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    FileSource file{};
    jpeg_source_mgr memory{};
    FileHandle handle;
    std::unique_ptr<JOCTET[]> buffer;
    bool created = false;
    HRESULT failure = S_OK;   // once set, what every later call gives
};

void ScaledJpegRowsCloser::operator()(ScaledJpegRows* rows) const
{
    if (rows && rows->created)
        jpeg_destroy_decompress(&rows->info);
    delete rows;
}

namespace {

// The bytes libjpeg keeps for a file of several scans (a progressive one): every
// coefficient of the picture, two bytes each.
uint64_t CoefficientBytes(j_decompress_ptr info)
{
    if (!jpeg_has_multiple_scans(info))
        return 0;
    uint64_t bytes = 0;
    for (int component = 0; component < info->num_components; ++component) {
        const jpeg_component_info& each = info->comp_info[component];
        bytes += uint64_t(each.width_in_blocks) * each.height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// libjpeg's run from the header to the first row. Only plain data lives in the frames
// that call libjpeg: its errors longjmp back into them.
HRESULT StartRows(ScaledJpegRows* rows, jpeg_source_mgr* source, UINT shownWidth,
                  UINT shownHeight, const DecodeLimits* limits, ScaledJpegSize* size)
{
    jpeg_decompress_struct& info = rows->info;
    info.err = UseJpegErrors(rows->errors);
    if (setjmp(rows->errors.jump))
        return rows->failure = rows->errors.status;
    rows->created = true;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kDecodeMemoryLimit;
    info.src = source;
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return rows->failure = kJpegNeedsOtherDecoder;
    size->fullWidth = info.image_width;
    size->fullHeight = info.image_height;
    size->scaleDenominator =
        PickJpegScale(info.image_width, info.image_height, shownWidth, shownHeight);
    info.scale_num = 1;
    info.scale_denom = size->scaleDenominator;
    info.out_color_space = JCS_EXT_BGRA;  // alpha 255 from libjpeg itself
    // Sizes before any memory is taken for the picture.
    jpeg_calc_output_dimensions(&info);
    size->width = info.output_width;
    size->height = info.output_height;
    const uint64_t coefficients = CoefficientBytes(&info);
    if (limits && limits->reserve && coefficients > 0)
        limits->reserve(limits->reserveContext, coefficients);
    jpeg_start_decompress(&info);
    return S_OK;
}

HRESULT ReadRows(ScaledJpegRows* rows, UINT count, BYTE* pixels, size_t stride)
{
    jpeg_decompress_struct& info = rows->info;
    if (setjmp(rows->errors.jump))
        return rows->failure = rows->errors.status;
    JSAMPROW rowPointers[kRowsAtATime];
    UINT done = 0;
    while (done < count && info.output_scanline < info.output_height) {
        const UINT asked = count - done < kRowsAtATime ? count - done : kRowsAtATime;
        for (UINT row = 0; row < asked; ++row)
            rowPointers[row] = pixels + size_t(done + row) * stride;
        done += jpeg_read_scanlines(&info, rowPointers, asked);
    }
    return done == count ? S_OK : HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
}

// Reads on to the end marker, so that a file cut after its last row fails too.
HRESULT FinishRows(ScaledJpegRows* rows)
{
    if (setjmp(rows->errors.jump))
        return rows->failure = rows->errors.status;
    jpeg_finish_decompress(&rows->info);
    return S_OK;
}

// A file's rows; null with the reason when it does not open.
HRESULT OpenFileRows(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                     const DecodeLimits* limits, ScaledJpegRowsPtr& rows, ScaledJpegSize& size)
{
    rows.reset();
    size = ScaledJpegSize();
    if (!path)
        return E_INVALIDARG;
    ScaledJpegRowsPtr opened(new (std::nothrow) ScaledJpegRows);
    if (!opened)
        return E_OUTOFMEMORY;
    opened->buffer.reset(new (std::nothrow) JOCTET[kInputBufferSize]);
    if (!opened->buffer)
        return E_OUTOFMEMORY;
    opened->handle.reset(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!opened->handle)
        return HRESULT_FROM_WIN32(GetLastError());
    FileSource& source = opened->file;
    source.manager.init_source = StartSource;
    source.manager.fill_input_buffer = FillBuffer;
    source.manager.skip_input_data = SkipBytes;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = EndSource;
    source.file = opened->handle.get();
    source.buffer = opened->buffer.get();
    const HRESULT status =
        StartRows(opened.get(), &source.manager, shownWidth, shownHeight, limits, &size);
    if (FAILED(status)) {
        size = ScaledJpegSize();
        return status;
    }
    rows = std::move(opened);
    return S_OK;
}

// The whole picture into a new bitmap of result's; a failed decode leaves none.
HRESULT DecodeAllRows(ScaledJpegRows* rows, const ScaledJpegSize& size, ScaledJpeg* result)
{
    if (uint64_t(size.width) * size.height * 4 > UINT32_MAX)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    void* bits = nullptr;
    OwnedBitmap bitmap(CreateTopDownSection(size.width, size.height, &bits));
    if (!bitmap)
        return E_OUTOFMEMORY;
    HRESULT status = ReadRows(rows, size.height, static_cast<BYTE*>(bits), size_t(size.width) * 4);
    if (SUCCEEDED(status))
        status = FinishRows(rows);
    if (FAILED(status))
        return status;
    result->bitmap = bitmap.release();
    result->scaleDenominator = size.scaleDenominator;
    result->fullWidth = size.fullWidth;
    result->fullHeight = size.fullHeight;
    return S_OK;
}

}  // namespace

bool CoversFittedPicture(uint64_t width, uint64_t height, UINT fullWidth, UINT fullHeight,
                         UINT shownWidth, UINT shownHeight)
{
    if (fullWidth == 0 || fullHeight == 0 || (shownWidth == 0 && shownHeight == 0))
        return width >= fullWidth && height >= fullHeight;
    // The fitted size in integers: the side that meets the box is the box's own, the
    // other one is in proportion, to the nearest pixel.
    const bool widthMeets = shownHeight == 0 ||
        (shownWidth != 0 && uint64_t(shownWidth) * fullHeight <= uint64_t(shownHeight) * fullWidth);
    if (widthMeets)
        return width >= shownWidth && height >= ProportionalSide(fullHeight, shownWidth, fullWidth);
    return height >= shownHeight && width >= ProportionalSide(fullWidth, shownHeight, fullHeight);
}

UINT PickJpegScale(UINT fullWidth, UINT fullHeight, UINT shownWidth, UINT shownHeight)
{
    if (fullWidth == 0 || fullHeight == 0 || (shownWidth == 0 && shownHeight == 0))
        return 1;
    for (UINT denominator : {8u, 4u, 2u}) {
        if (CoversFittedPicture(ScaledSide(fullWidth, denominator),
                                ScaledSide(fullHeight, denominator), fullWidth, fullHeight,
                                shownWidth, shownHeight))
            return denominator;
    }
    return 1;
}

HRESULT OpenScaledJpegRows(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                           const DecodeLimits* limits, ScaledJpegRowsPtr& rows,
                           ScaledJpegSize& size)
{
    return OpenFileRows(path, shownWidth, shownHeight, limits, rows, size);
}

HRESULT ReadScaledJpegRows(ScaledJpegRows& rows, UINT count, BYTE* pixels, size_t stride)
{
    if (FAILED(rows.failure))
        return rows.failure;
    return ReadRows(&rows, count, pixels, stride);
}

HRESULT FinishScaledJpegRows(ScaledJpegRows& rows)
{
    if (FAILED(rows.failure))
        return rows.failure;
    return FinishRows(&rows);
}

HRESULT DecodeScaledJpeg(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                         ScaledJpeg* result)
{
    if (!path || !result)
        return E_INVALIDARG;
    *result = ScaledJpeg();
    ScaledJpegRowsPtr rows;
    ScaledJpegSize size;
    const HRESULT status = OpenFileRows(path, shownWidth, shownHeight, nullptr, rows, size);
    if (FAILED(status))
        return status;
    return DecodeAllRows(rows.get(), size, result);
}

HRESULT DecodeScaledJpegBytes(const unsigned char* data, size_t size, UINT shownWidth,
                              UINT shownHeight, ScaledJpeg* result)
{
    if (!result || (!data && size != 0))
        return E_INVALIDARG;
    *result = ScaledJpeg();
    ScaledJpegRowsPtr rows(new (std::nothrow) ScaledJpegRows);
    if (!rows)
        return E_OUTOFMEMORY;
    jpeg_source_mgr& source = rows->memory;
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    source.init_source = StartSource;
    source.fill_input_buffer = FailAtTheEnd;
    source.skip_input_data = SkipInMemory;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = EndSource;
    ScaledJpegSize scaled;
    const HRESULT status = StartRows(rows.get(), &source, shownWidth, shownHeight, nullptr, &scaled);
    if (FAILED(status))
        return status;
    return DecodeAllRows(rows.get(), scaled, result);
}
