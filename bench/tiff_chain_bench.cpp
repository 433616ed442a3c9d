// Times Create's assembly of one TIFF whose last directory links back to its first
// against the same pages in a TIFF whose chain ends, in the same run, and the platform
// decoder's open of each; every assembly is stopped after a time limit, so that a tree
// whose Create never ends gives a figure too.
// Usage: tiff_chain_bench WORK_FOLDER [PAGES [ROUNDS [LIMIT_SECONDS]]]
// Prints one line of key=value pairs per measure, then the ratios.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/image_frames.h"
#include "pdf/assemble.h"
#include "tests/common/bmp_file.h"
#include "tests/common/crafted_tiff.h"

namespace {

using Clock = std::chrono::steady_clock;

// pages pages of 1600 x 1200 pixels, each of its own grey; the last links to the first
// when loop is set.
bool WriteChain(const std::wstring& path, unsigned pages, bool loop)
{
    CraftedTiff tiff;
    for (unsigned page = 0; page < pages; ++page) {
        tiff.pages.push_back({1600, 1200, static_cast<unsigned char>(30 + page * 5 % 200)});
        tiff.links.push_back(page + 1 < pages ? int(page + 1) : loop ? 0 : kLinkEnd);
    }
    const std::vector<unsigned char> bytes = MakeCraftedTiff(tiff);
    return WriteBytes(path, bytes.data(), bytes.size());
}

struct Measure {
    double seconds;
    int pages;
    bool ended;   // created, not stopped at the limit
};

// One assembly of path, stopped once limit seconds have passed.
Measure Assemble(const std::wstring& path, const std::wstring& work, double limit)
{
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!done.wait_for(lock, std::chrono::duration<double>(limit), [&] { return finished; }))
            stop.store(true);
    });
    AssemblyControl control;
    control.stop = &stop;
    const std::wstring output = work + L"\\chain.pdf";
    const auto start = Clock::now();
    const AssemblyResult result =
        AssemblePdf(std::vector<std::wstring>{path}, Settings{}, output.c_str(), work.c_str(), control);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    watchdog.join();
    return {elapsed.count(), result.pageCount, result.outcome == AssemblyOutcome::created};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The platform decoder's frame count and how long one open and count takes.
double TimeCount(const std::wstring& path, UINT& frames, UINT& pages)
{
    const auto start = Clock::now();
    frames = CountImageFrames(nullptr, path.c_str());
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    pages = CountImagePages(nullptr, path.c_str());
    return elapsed.count();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tiff_chain_bench WORK_FOLDER [PAGES [ROUNDS [LIMIT_SECONDS]]]\n");
        return 2;
    }
    const std::wstring work = argv[1];
    const unsigned pages = argc > 2 ? unsigned(_wtoi(argv[2])) : 16;
    const int rounds = argc > 3 ? _wtoi(argv[3]) : 3;
    const double limit = argc > 4 ? _wtof(argv[4]) : 120.0;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring loop = work + L"\\loop.tif";
    const std::wstring plain = work + L"\\plain.tif";
    if (!WriteChain(loop, pages, true) || !WriteChain(plain, pages, false)) {
        std::fprintf(stderr, "tiff_chain_bench: cannot write the TIFFs\n");
        return 1;
    }
    for (const std::wstring* path : {&plain, &loop}) {
        UINT frames = 0;
        UINT counted = 0;
        const double seconds = TimeCount(*path, frames, counted);
        std::printf("file=%ls decoder_frames=%u pages=%u count_seconds=%.3f\n",
                    path == &loop ? L"loop" : L"plain", frames, counted, seconds);
    }
    std::vector<double> loopTimes;
    std::vector<double> plainTimes;
    bool ended = true;
    for (int round = 0; round < rounds && ended; ++round) {
        // Alternated, so that a machine's load falls on both alike.
        const Measure plainMeasure = Assemble(plain, work, limit);
        const Measure loopMeasure = Assemble(loop, work, limit);
        std::printf("round=%d plain_seconds=%.3f plain_pages=%d loop_seconds=%.3f loop_pages=%d%s\n",
                    round + 1, plainMeasure.seconds, plainMeasure.pages, loopMeasure.seconds,
                    loopMeasure.pages, loopMeasure.ended ? "" : " loop_stopped_at_limit");
        plainTimes.push_back(plainMeasure.seconds);
        loopTimes.push_back(loopMeasure.seconds);
        ended = loopMeasure.ended;
    }
    std::printf("pages=%u plain_median=%.3f loop_median=%.3f ratio=%.2f%s\n", pages,
                Median(plainTimes), Median(loopTimes), Median(loopTimes) / Median(plainTimes),
                ended ? "" : " (the loop never ended: stopped at the limit)");
    DeleteFileW(loop.c_str());
    DeleteFileW(plain.c_str());
    DeleteFileW((work + L"\\chain.pdf").c_str());
    CoUninitialize();
    return 0;
}
