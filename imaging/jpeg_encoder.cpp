#include "imaging/jpeg_encoder.h"

#include <memory>
#include <new>
#include <string>

#include "platform/handles.h"
#include "platform/long_path.h"
#include "imaging/jpeg_library.h"

#include <jerror.h>

namespace {

// Output bytes gathered before each WriteFile.
constexpr size_t kOutputBufferSize = 64 * 1024;

struct FileDestination {
    jpeg_destination_mgr manager;  // first: libjpeg's pointer to it is ours too
    HANDLE file;
    JOCTET* buffer;
};

FileDestination& DestinationOf(j_compress_ptr info)
{
    return *reinterpret_cast<FileDestination*>(info->dest);
}

void WriteBytes(j_compress_ptr info, const JOCTET* bytes, size_t count)
{
    DWORD written = 0;
    if (!WriteFile(DestinationOf(info).file, bytes, DWORD(count), &written, nullptr))
        FailJpeg(reinterpret_cast<j_common_ptr>(info), HRESULT_FROM_WIN32(GetLastError()),
                 JERR_FILE_WRITE);
    if (written != count)
        FailJpeg(reinterpret_cast<j_common_ptr>(info), HRESULT_FROM_WIN32(ERROR_DISK_FULL),
                 JERR_FILE_WRITE);
}

void StartDestination(j_compress_ptr info)
{
    FileDestination& destination = DestinationOf(info);
    destination.manager.next_output_byte = destination.buffer;
    destination.manager.free_in_buffer = kOutputBufferSize;
}

// Called with the buffer full (free_in_buffer is not to be trusted here).
boolean FlushFullBuffer(j_compress_ptr info)
{
    WriteBytes(info, DestinationOf(info).buffer, kOutputBufferSize);
    StartDestination(info);
    return TRUE;
}

void FlushRest(j_compress_ptr info)
{
    FileDestination& destination = DestinationOf(info);
    const size_t used = kOutputBufferSize - destination.manager.free_in_buffer;
    if (used > 0)
        WriteBytes(info, destination.buffer, used);
}

struct EncodeJob {
    UINT width;
    UINT height;
    int quality;
    JpegStripReader readStrip;
    void* context;
};

// libjpeg's whole run over the strips. Only plain data lives in this frame: libjpeg's
// errors longjmp back into it.
HRESULT CompressStrips(FileDestination* destination, const EncodeJob* job)
{
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = UseJpegErrors(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return errors.status;
    }
    jpeg_create_compress(&info);
    destination->manager.init_destination = StartDestination;
    destination->manager.empty_output_buffer = FlushFullBuffer;
    destination->manager.term_destination = FlushRest;
    info.dest = &destination->manager;

    info.image_width = job->width;
    info.image_height = job->height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job->quality, TRUE);
    // Defaults are 2 x 2 luma blocks a chroma block (4:2:0); fine detail and coloured
    // edges keep their chroma at high quality.
    const int lumaSampling = job->quality >= 90 ? 1 : 2;
    info.comp_info[0].h_samp_factor = lumaSampling;
    info.comp_info[0].v_samp_factor = lumaSampling;
    jpeg_start_compress(&info, TRUE);

    JSAMPROW rowPointers[kJpegStripRows];
    while (info.next_scanline < info.image_height) {
        const UINT top = info.next_scanline;
        const UINT left = job->height - top;
        const UINT rows = left < kJpegStripRows ? left : kJpegStripRows;
        const BYTE* pixels = nullptr;
        size_t stride = 0;
        const HRESULT status = job->readStrip(job->context, top, rows, &pixels, &stride);
        if (FAILED(status) || !pixels || stride < size_t(job->width) * 4) {
            jpeg_destroy_compress(&info);
            return FAILED(status) ? status : E_INVALIDARG;
        }
        // libjpeg reads the rows and never writes them.
        for (UINT row = 0; row < rows; ++row)
            rowPointers[row] = const_cast<JSAMPROW>(pixels + size_t(row) * stride);
        // With a destination that never suspends, every row given is taken.
        jpeg_write_scanlines(&info, rowPointers, rows);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return S_OK;
}

// Deletes the file behind an open handle when the handle closes; false when the system
// refuses (the caller then deletes it by name).
bool DeleteOnClose(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition);
}

}  // namespace

HRESULT WriteJpegFromStrips(const wchar_t* path, UINT width, UINT height, int quality,
                            JpegStripReader readStrip, void* context)
{
    if (!path || !readStrip || width == 0 || height == 0 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION)
        return E_INVALIDARG;
    std::unique_ptr<JOCTET[]> buffer(new (std::nothrow) JOCTET[kOutputBufferSize]);
    if (!buffer)
        return E_OUTOFMEMORY;
    const std::wstring filePath = ExtendedLengthPath(path);
    FileHandle file(CreateFileW(filePath.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return HRESULT_FROM_WIN32(GetLastError());

    FileDestination destination = {};
    destination.file = file.get();
    destination.buffer = buffer.get();
    const EncodeJob job = {width, height, quality < 0 ? 0 : (quality > 100 ? 100 : quality),
                           readStrip, context};
    const HRESULT status = CompressStrips(&destination, &job);
    if (SUCCEEDED(status))
        return status;
    const bool deleting = DeleteOnClose(file.get());
    file.reset();
    if (!deleting)
        DeleteFileW(filePath.c_str());
    return status;
}
