// Times one AssemblePdf in-process and reports the process's working set.
// Usage: bench_assembly LIST_FILE OUTPUT.pdf WORK_FOLDER
// LIST_FILE holds one source path a line (UTF-8). Prints one line of key=value pairs.
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "pdf/assemble.h"

namespace {

using PathList = std::vector<std::wstring>;

std::wstring Widen(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

PathList ReadList(const wchar_t* path)
{
    PathList list;
    std::ifstream stream(path);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            list.push_back(Widen(line));
    }
    return list;
}

double Megabytes(SIZE_T bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

const char* OutcomeName(AssemblyOutcome outcome)
{
    switch (outcome) {
    case AssemblyOutcome::created: return "created";
    case AssemblyOutcome::noImages: return "noImages";
    case AssemblyOutcome::cancelled: return "cancelled";
    default: return "failed";
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4 && !(argc == 5 && std::wstring(argv[4]) == L"lossless")) {
        std::fprintf(stderr, "usage: bench_assembly LIST_FILE OUTPUT.pdf WORK_FOLDER [lossless]\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const PathList list = ReadList(argv[1]);
    // The program has the imaging codecs loaded before any Create: so does the idle
    // figure. No image is decoded here, as the peak counts from the process's start.
    IWICImagingFactory* factory = nullptr;
    if (SUCCEEDED(CreateImagingFactory(&factory)))
        factory->Release();
    PROCESS_MEMORY_COUNTERS idle = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &idle, sizeof idle);

    Settings settings;
    settings.lossless = argc == 5;
    const auto start = std::chrono::steady_clock::now();
    const AssemblyResult result = AssemblePdf(list, settings, argv[2], argv[3]);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    PROCESS_MEMORY_COUNTERS after = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    std::printf("seconds=%.3f pages=%d skipped=%zu outcome=%s idle_mb=%.1f peak_mb=%.1f\n",
                elapsed.count(), result.pageCount, result.skipped.size(),
                OutcomeName(result.outcome), Megabytes(idle.WorkingSetSize),
                Megabytes(after.PeakWorkingSetSize));
    CoUninitialize();
    return result.outcome == AssemblyOutcome::created ? 0 : 1;
}
