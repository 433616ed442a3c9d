// Drop bench: the real main dialog on the session's display, and folders given on the
// command line dropped on it one at a time, as the shell posts a drop, five times each.
// Times, in this process, a bare FindFirstFileW walk of the folder just before and just
// after each drop, and the drop from its post until the list box holds every file; a
// second thread sends the window a message every 10 ms all the while and takes the
// longest wait for an answer. The first drop of a run also pays for what the process
// does once (the codecs' list of extensions).
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "tests/common/test_state.h"
#include "app/main_dialog.h"
#include "resources/resource.h"
#include "tests/common/drop_files.h"

namespace {

// The folder's entries without "." and "..", by the platform's search alone.
int BareWalk(const std::wstring& folder)
{
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// The median of five bare walks of folder; files is what they counted.
double TimeBareWalk(const std::wstring& folder, int& files)
{
    std::vector<double> walks;
    for (int round = 0; round < 5; ++round) {
        const double start = Now();
        files = BareWalk(folder);
        walks.push_back(Now() - start);
    }
    return Median(walks);
}

int ListCount()
{
    return int(SendMessageW(testState.fileListBox, LB_GETCOUNT, 0, 0));
}

// Sends the window WM_NULL every 10 ms until stopped; keeps the longest answer.
struct Probe {
    HWND window = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    double longest = 0;
    void Run()
    {
        while (!stop.load()) {
            const double start = Now();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            longest = std::max(longest, Now() - start);
            Sleep(10);
        }
        finished.store(true);
    }
};

struct DropTiming {
    double listed;    // from the post until the list box holds every file
    double longest;   // the longest the window took to answer, until a second after that
    int entries;
};

DropTiming TimeDrop(HWND dialog, const std::wstring& folder, int expected)
{
    SendMessageW(testState.fileListBox, LB_SETSEL, FALSE, -1);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
    PumpFor(0.3);

    Probe probe;
    probe.window = dialog;
    std::thread prober(&Probe::Run, &probe);
    Sleep(30);
    const double start = Now();
    PostMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder})), 0);
    double listed = -1;
    while (Now() - start < 300) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (listed < 0 && ListCount() >= expected)
                listed = Now() - start;
        }
        if (listed >= 0)
            break;
    }
    // Whatever follows the listing (the status line's sums among it) runs under the probe too.
    PumpFor(1.0);
    // The window answers the message in flight, if any, before the probe can end.
    probe.stop.store(true);
    while (!probe.finished.load()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
    prober.join();
    return {listed, probe.longest, ListCount()};
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: drop_bench FOLDER...\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND dialog = CreateMainDialog(GetModuleHandleW(nullptr), testState);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    PumpFor(0.5);

    for (int argument = 1; argument < argc; ++argument) {
        const std::wstring folder = argv[argument];
        int files = 0;
        TimeBareWalk(folder, files);
        std::vector<double> walks, drops, ratios;
        double longest = 0;
        for (int round = 0; round < 5; ++round) {
            // The walk is timed just before and just after each drop, so that the
            // machine's load at the time weighs on both sides of the ratio alike.
            const double before = TimeBareWalk(folder, files);
            const DropTiming timing = TimeDrop(dialog, folder, files);
            const double walk = (before + TimeBareWalk(folder, files)) / 2;
            if (timing.listed < 0) {
                std::printf("%5d files: round %d listed only %d\n", files, round + 1, timing.entries);
                continue;
            }
            std::printf("%5d files: round %d listed in %.3f s = %.2f x the bare walk (%.4f s), "
                        "window answered within %.3f s\n",
                        files, round + 1, timing.listed, timing.listed / walk, walk, timing.longest);
            walks.push_back(walk);
            drops.push_back(timing.listed);
            ratios.push_back(timing.listed / walk);
            longest = std::max(longest, timing.longest);
        }
        if (drops.empty())
            continue;
        // The ratio's target is set for the large drop; on 1,000 files the walk takes a
        // few milliseconds, and the fixed cost of listing weighs more.
        const double ratio = Median(ratios);
        const char* ratioVerdict = files < 5000 ? "for reference" : ratio <= 3.0 ? "met" : "NOT met";
        std::printf("%5d files: bare FindFirstFileW walk %.4f s, drop listed in %.3f s (medians); "
                    "median ratio %.2f x the walk (target 3 x at 5,000 files: %s); longest wait "
                    "for an answer %.3f s (target 1 s: %s)\n",
                    files, Median(walks), Median(drops), ratio, ratioVerdict, longest,
                    longest <= 1.0 ? "met" : "NOT met");
    }
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    PumpMessages();
    CoUninitialize();
    return 0;
}
