// The assembly with a resolution limit, and the floor of its work, in this process.
// Usage:
//   resolution_bench create PHOTOS OUTPUT.pdf WORK_FOLDER PAPER DPI [lossless]
//     one AssemblePdf of the JPEGs in the folder PHOTOS, in name order, on PAPER (A4 or
//     L) at DPI (0: as they are); prints seconds, pages, the outcome and the working set
//     before and at the peak
//   resolution_bench floor PHOTOS WORK_FOLDER PAPER DPI
//     what no assembly at that limit can do without: each JPEG decoded by libjpeg-turbo
//     at the DCT scale the assembly takes and that many of its pixels encoded at the
//     default quality, on as many threads as the assembly's workers; prints seconds
// Driven by bench/resolution_bench.sh.
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "imaging/image_decode.h"
#include "imaging/jpeg_encoder.h"
#include "imaging/jpeg_scaled_decoder.h"
#include "pdf/assemble.h"
#include "pdf/picture_resolution.h"

namespace {

using SourceList = std::vector<std::wstring>;

// The JPEG files in folder, in name order.
SourceList PhotosIn(const std::wstring& folder)
{
    SourceList photos;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*.jpg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return photos;
    do {
        photos.push_back(folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(photos.begin(), photos.end());
    return photos;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Settings BenchSettings(const wchar_t* paper, const wchar_t* dpi, bool lossless)
{
    Settings settings;
    settings.paper = std::wstring(paper) == L"L" ? PaperSize::L : PaperSize::A4;
    settings.maxDpi = _wtoi(dpi);
    settings.lossless = lossless;
    return settings;
}

// As many as the assembly's pool starts for a long list.
unsigned WorkerCount()
{
    return std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

int Create(const SourceList& list, const wchar_t* output, const wchar_t* work,
           const Settings& settings)
{
    // The program has the imaging codecs loaded before any Create: so does the idle
    // figure.
    IWICImagingFactory* factory = nullptr;
    if (SUCCEEDED(CreateImagingFactory(&factory)))
        factory->Release();
    PROCESS_MEMORY_COUNTERS idle = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &idle, sizeof idle);
    const auto start = std::chrono::steady_clock::now();
    const AssemblyResult result = AssemblePdf(list, settings, output, work);
    const double seconds = SecondsSince(start);
    PROCESS_MEMORY_COUNTERS after = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    constexpr double megabyte = 1024.0 * 1024.0;
    std::printf("seconds=%.3f pages=%d workers=%u outcome=%s idle_mb=%.1f peak_mb=%.1f\n", seconds,
                result.pageCount, WorkerCount(),
                result.outcome == AssemblyOutcome::created ? "created" : "failed",
                idle.WorkingSetSize / megabyte, after.PeakWorkingSetSize / megabyte);
    return result.outcome == AssemblyOutcome::created ? 0 : 1;
}

// One photo's floor: libjpeg-turbo's decode of every row at the DCT scale the assembly
// takes, streamed, and the encode of the target's pixels of them: the rows it asks for
// are picked from those decoded (no filter), each row's first pixels.
bool DecodeAndEncode(const std::wstring& path, const std::wstring& output, const Settings& settings)
{
    // The file's own size, from its header and an eighth-scale start.
    ScaledJpegRowsPtr rows;
    ScaledJpegSize size;
    if (FAILED(OpenScaledJpegRows(path.c_str(), 1, 1, nullptr, rows, size)))
        return false;
    const ImageSize target = EmbeddedPictureSize(settings, int(size.fullWidth),
                                                 int(size.fullHeight), {});
    if (FAILED(OpenScaledJpegRows(path.c_str(), UINT(target.width), UINT(target.height), nullptr,
                                  rows, size)))
        return false;
    const UINT width = std::min(UINT(target.width), size.width);
    const UINT height = std::min(UINT(target.height), size.height);
    // Decoded a strip at a time, as the assembly's decode goes.
    const size_t stride = size_t(size.width) * 4;
    std::vector<BYTE> decoded(stride * kJpegStripRows);
    std::vector<BYTE> strip(size_t(width) * 4 * kJpegStripRows);
    UINT decodedRows = 0;   // rows decoded, the last of them in decoded
    UINT stripTop = 0;
    auto decodeTo = [&](UINT row) {
        while (decodedRows <= row && decodedRows < size.height) {
            stripTop = decodedRows;
            const UINT count = std::min(kJpegStripRows, size.height - decodedRows);
            const HRESULT status = ReadScaledJpegRows(*rows, count, decoded.data(), stride);
            if (FAILED(status))
                return status;
            decodedRows += count;
        }
        return S_OK;
    };
    auto reader = [&](UINT top, UINT count, const BYTE*& pixels, size_t& stride) {
        for (UINT row = 0; row < count; ++row) {
            const UINT picked = UINT(uint64_t(top + row) * size.height / height);
            const HRESULT status = decodeTo(picked);
            if (FAILED(status))
                return status;
            std::copy_n(decoded.data() + (picked - stripTop) * stride, size_t(width) * 4,
                        strip.data() + size_t(row) * width * 4);
        }
        pixels = strip.data();
        stride = size_t(width) * 4;
        return S_OK;
    };
    return SUCCEEDED(WriteJpegFromStrips(output.c_str(), width, height, settings.quality, reader)) &&
           SUCCEEDED(decodeTo(size.height)) && SUCCEEDED(FinishScaledJpegRows(*rows));
}

int Floor(const SourceList& list, const std::wstring& work, const Settings& settings)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const unsigned workers = WorkerCount();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (unsigned worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&, worker] {
            const std::wstring output = work + L"\\floor_" + std::to_wstring(worker) + L".jpg";
            for (size_t index = next++; index < list.size(); index = next++) {
                if (!DecodeAndEncode(list[index], output, settings))
                    failed = true;
            }
            DeleteFileW(output.c_str());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::printf("seconds=%.3f workers=%u outcome=%s\n", SecondsSince(start), workers,
                failed ? "failed" : "done");
    return failed ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 2;
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"create" && (argc == 7 || (argc == 8 && std::wstring(argv[7]) == L"lossless"))) {
        status = Create(PhotosIn(argv[2]), argv[3], argv[4], BenchSettings(argv[5], argv[6], argc == 8));
    } else if (mode == L"floor" && argc == 6) {
        status = Floor(PhotosIn(argv[2]), argv[3], BenchSettings(argv[4], argv[5], false));
    } else {
        std::fprintf(stderr,
                     "usage: resolution_bench create PHOTOS OUTPUT.pdf WORK PAPER DPI [lossless]\n"
                     "       resolution_bench floor PHOTOS WORK PAPER DPI\n");
    }
    CoUninitialize();
    return status;
}
