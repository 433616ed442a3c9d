#include "imaging/jpeg_scaled_decoder.h"

#include <cstdint>
#include <memory>
#include <new>

#include "platform/handles.h"
#include "platform/long_path.h"
#include "imaging/dib_section.h"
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

struct DecodeJob {
    UINT shownWidth;
    UINT shownHeight;
    ScaledJpeg* result;  // its bitmap, once made, is the caller's to delete on failure
};

// libjpeg's whole run, from the header to the end marker. Only plain data lives in this
// frame: libjpeg's errors longjmp back into it.
HRESULT DecompressScaled(jpeg_source_mgr* source, const DecodeJob* job)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = UseJpegErrors(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return errors.status;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kDecodeMemoryLimit;
    info.src = source;
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return kJpegNeedsOtherDecoder;
    }

    ScaledJpeg* result = job->result;
    result->fullWidth = info.image_width;
    result->fullHeight = info.image_height;
    result->scaleDenominator =
        PickJpegScale(info.image_width, info.image_height, job->shownWidth, job->shownHeight);
    info.scale_num = 1;
    info.scale_denom = result->scaleDenominator;
    info.out_color_space = JCS_EXT_BGRA;  // alpha 255 from libjpeg itself
    // Sizes before any memory is taken for the picture.
    jpeg_calc_output_dimensions(&info);
    if (uint64_t(info.output_width) * info.output_height * 4 > UINT32_MAX) {
        jpeg_destroy_decompress(&info);
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    }
    jpeg_start_decompress(&info);
    void* bits = nullptr;
    result->bitmap = CreateTopDownSection(info.output_width, info.output_height, &bits);
    if (!result->bitmap) {
        jpeg_destroy_decompress(&info);
        return E_OUTOFMEMORY;
    }
    BYTE* pixels = static_cast<BYTE*>(bits);
    const size_t stride = size_t(info.output_width) * 4;
    JSAMPROW rowPointers[kRowsAtATime];
    while (info.output_scanline < info.output_height) {
        const UINT top = info.output_scanline;
        const UINT left = info.output_height - top;
        const UINT rows = left < kRowsAtATime ? left : kRowsAtATime;
        for (UINT row = 0; row < rows; ++row)
            rowPointers[row] = pixels + size_t(top + row) * stride;
        jpeg_read_scanlines(&info, rowPointers, rows);
    }
    // Reads on to the end marker, so that a file cut after its last row fails too.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return S_OK;
}

// A failed decode leaves no bitmap behind.
HRESULT Decompress(jpeg_source_mgr* source, UINT shownWidth, UINT shownHeight, ScaledJpeg* result)
{
    const DecodeJob job = {shownWidth, shownHeight, result};
    const HRESULT status = DecompressScaled(source, &job);
    if (FAILED(status)) {
        if (result->bitmap)
            DeleteObject(result->bitmap);
        *result = ScaledJpeg();
    }
    return status;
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

HRESULT DecodeScaledJpeg(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                         ScaledJpeg* result)
{
    if (!path || !result)
        return E_INVALIDARG;
    *result = ScaledJpeg();
    std::unique_ptr<JOCTET[]> buffer(new (std::nothrow) JOCTET[kInputBufferSize]);
    if (!buffer)
        return E_OUTOFMEMORY;
    FileHandle file(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return HRESULT_FROM_WIN32(GetLastError());
    FileSource source = {};
    source.manager.init_source = StartSource;
    source.manager.fill_input_buffer = FillBuffer;
    source.manager.skip_input_data = SkipBytes;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = EndSource;
    source.file = file.get();
    source.buffer = buffer.get();
    return Decompress(&source.manager, shownWidth, shownHeight, result);
}

HRESULT DecodeScaledJpegBytes(const unsigned char* data, size_t size, UINT shownWidth,
                              UINT shownHeight, ScaledJpeg* result)
{
    if (!result || (!data && size != 0))
        return E_INVALIDARG;
    *result = ScaledJpeg();
    jpeg_source_mgr source = {};
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    source.init_source = StartSource;
    source.fill_input_buffer = FailAtTheEnd;
    source.skip_input_data = SkipInMemory;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = EndSource;
    return Decompress(&source, shownWidth, shownHeight, result);
}
