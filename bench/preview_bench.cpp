// Preview bench: the real main dialog on the session's display, with large JPEGs given
// on the command line (one file an entry, each entry timed not yet decoded): 250
// photos, then 40 as a camera writes them, with an Exif thumbnail. Times, in this process, one full WIC decode
// of a file, real clicks on entries not yet decoded with the preview shown and hidden,
// Down onto the next entry after one second, 30 resize steps of the preview window, and
// a held Down key (repeats through the input queue) until the display settles; every
// figure also as a ratio to one full WIC decode of the same file in the same run.
// With --memory first, it reports instead the peak working set from the start through
// a drop of every file and 40 presses of Down with the preview shown; with --formats,
// the decode times of WebPs against PNGs of the same pixels.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/bench_decode.h"
#include "tests/common/test_state.h"
#include "app/main_dialog.h"
#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "imaging/shown_picture.h"
#include "app/preview/fitted_drawing.h"
#include "app/preview/preview.h"
#include "app/preview/preview_window.h"
#include "app/preview/thumbnail_box.h"
#include "resources/resource.h"
#include "tests/common/drop_files.h"
#include "tests/common/mouse_input.h"

namespace {

long Decodes()
{
    return long(testState.preview.decodeCount);
}

// When PumpAll last dispatched a message: TimeHeldDown waits for the loop to go quiet
// after the key's release.
double lastActivity = 0;

void PumpAll()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        lastActivity = Now();
    }
}

HWND Thumbnail()
{
    return GetDlgItem(testState.dialog, IDC_THUMBNAIL);
}

bool NeedsPaint(HWND window)
{
    return IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE);
}

LRESULT Caret()
{
    return SendMessageW(testState.fileListBox, LB_GETCARETINDEX, 0, 0);
}

// The caret entry (expected, unless -1) is the one kept, its picture is in hand and no
// paint is pending.
bool CaretEntryDrawn(LRESULT expected = -1)
{
    const LRESULT caret = Caret();
    if (caret < 0 || size_t(caret) >= testState.sourceList.size() ||
        (expected >= 0 && caret != expected))
        return false;
    return testState.preview.path == testState.sourceList[size_t(caret)].path &&
           testState.preview.decoded && !NeedsPaint(Thumbnail()) &&
           !NeedsPaint(testState.previewWindow);
}

// Runs the loop, painting at once, until the caret entry (expected, once the input has
// moved it there) is drawn in every shown window (at most 30 s). Returns the time at
// which it was.
double WaitUntilDrawn(LRESULT expected = -1)
{
    const double limit = Now() + 30;
    for (;;) {
        PumpAll();
        UpdateWindow(Thumbnail());
        UpdateWindow(testState.previewWindow);
        if (CaretEntryDrawn(expected))
            return Now();
        if (Now() > limit) {
            std::printf("  (timed out: caret at %ld, expected %ld, decoded %d)\n", long(Caret()),
                        long(expected), int(testState.preview.decoded));
            return Now();
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}

// Scrolls item index into view (no selection change) and clicks it for real, each time
// at the other end of the item, so that two clicks in a row never make a double click.
void ClickItem(int index)
{
    static bool right = false;
    right = !right;
    SendMessageW(testState.fileListBox, LB_SETTOPINDEX, index > 2 ? index - 2 : 0, 0);
    UpdateWindow(testState.fileListBox);
    RECT item = {};
    SendMessageW(testState.fileListBox, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    const int width = item.right - item.left;
    POINT spot = {item.left + (right ? 3 * width / 4 : width / 4), (item.top + item.bottom) / 2};
    ClientToScreen(testState.fileListBox, &spot);
    ClickOnScreen(spot.x, spot.y);
}

void SelectOnly(int index)
{
    SendMessageW(testState.fileListBox, LB_SETSEL, FALSE, -1);
    SendMessageW(testState.fileListBox, LB_SETSEL, TRUE, index);
    SendMessageW(testState.fileListBox, LB_SETCARETINDEX, index, FALSE);
    SendMessageW(testState.dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(testState.fileListBox));
}

struct Timing {
    std::vector<double> seconds;
    std::vector<double> ratios;   // each over a full decode of the same file just before
    long decodes = 0;
    void Add(double time, double decode)
    {
        seconds.push_back(time);
        ratios.push_back(time / decode);
    }
    void Print(const char* what) const
    {
        std::printf("%-34s %.3f s = %.3f x one full decode (median of %zu; worst %.3f x)",
                    what, Median(seconds), Median(ratios), seconds.size(),
                    *std::max_element(ratios.begin(), ratios.end()));
        std::printf(", %ld decodes\n", decodes);
    }
};

void SetPreviewShown(bool shown)
{
    if (bool(IsWindowVisible(testState.previewWindow)) != shown)
        SendMessageW(testState.dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    PumpFor(0.3);
}

// Clicks entries that neither were current nor next to one: each a few places from the
// last, after the decoder has had a second to go idle. Each click is paired with a full
// decode of the same file timed just before it, so drift in the machine's speed cancels.
Timing TimeClicks(const std::vector<std::wstring>& files, bool previewShown, int first)
{
    Timing timing;
    SetPreviewShown(previewShown);
    const long decodesBefore = Decodes();
    for (int round = 0; round < 8; ++round) {
        const int index = first + 4 * round;
        WaitUntilDrawn();
        PumpFor(1.0);
        const double decode = FullDecodeTime(files[size_t(index)]);
        const double start = Now();
        ClickItem(index);
        timing.Add(WaitUntilDrawn(index) - start, decode);
    }
    timing.decodes = Decodes() - decodesBefore;
    return timing;
}

// Shows an entry, leaves it for a second, then presses Down onto the next.
Timing TimeNextAfterASecond(const std::vector<std::wstring>& files)
{
    Timing timing;
    SetPreviewShown(true);
    const long decodesBefore = Decodes();
    for (int round = 0; round < 8; ++round) {
        const int index = 70 + 4 * round;
        ClickItem(index);
        WaitUntilDrawn(index);
        const double decode = FullDecodeTime(files[size_t(index + 1)]);
        PumpFor(1.0);
        const double start = Now();
        PressKey(VK_DOWN, true);
        PressKey(VK_DOWN, false);
        timing.Add(WaitUntilDrawn(index + 1) - start, decode);
    }
    timing.decodes = Decodes() - decodesBefore;
    return timing;
}

void HoldDown(double seconds, int repeatsPerSecond, std::atomic<double>* release)
{
    const int repeats = int(seconds * repeatsPerSecond);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        PressKey(VK_DOWN, true);
        Sleep(1000 / repeatsPerSecond);
    }
    PressKey(VK_DOWN, false);
    release->store(Now());
}

// Holds Down in the list from entry first and runs the loop until three seconds pass
// without a message after the release. The time from the release until the entry it
// stopped on is drawn, over a full decode of that entry; also the time until the last
// message (the decodes ahead included).
void TimeHeldDown(const std::vector<std::wstring>& files, int first, Timing& timing)
{
    SelectOnly(first);
    SetForegroundWindow(testState.dialog);
    SetFocus(testState.fileListBox);
    WaitUntilDrawn();
    PumpFor(1.0);
    const long decodesBefore = Decodes();
    std::atomic<double> release{0};
    std::thread keys(HoldDown, 1.5, 30, &release);
    double drawn = 0;
    for (;;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        PumpAll();
        const double released = release.load();
        if (released > 0 && drawn == 0) {
            UpdateWindow(Thumbnail());
            UpdateWindow(testState.previewWindow);
            if (CaretEntryDrawn())
                drawn = Now();
        }
        if (released > 0 && Now() - std::max(lastActivity, released) > 3.0)
            break;
        if (released > 0 && Now() - released > 120)
            break;
    }
    keys.join();
    const double settled = std::max(0.0, lastActivity - release.load());
    const double shown = drawn > 0 ? std::max(0.0, drawn - release.load()) : 999;
    const LRESULT caret = Caret();
    const double decode = FullDecodeTime(files[size_t(caret)]);
    timing.Add(shown, decode);
    timing.decodes += Decodes() - decodesBefore;
    std::printf("  hold Down 1.5 s (45 repeats) from %d: caret at %ld drawn %.3f s after release, "
                "all settled %.3f s after, %ld decodes, caret entry %s\n",
                first, long(caret), shown, settled, Decodes() - decodesBefore,
                CaretEntryDrawn() ? "shown" : "NOT shown");
}

HWND OpenBenchDialog()
{
    HWND dialog = CreateMainDialog(GetModuleHandleW(nullptr), testState);
    // Side by side, so the clicks on the list land on it.
    SetWindowPos(dialog, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    SetWindowPos(testState.previewWindow, nullptr, 480, 100, 640, 480,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(0.5);
    return dialog;
}

double Megabytes(SIZE_T bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// From the start: the idle program, then a drop of every file with the preview shown
// and 40 presses of Down, each waited out as a person looking at each photo would.
int RunMemoryBench(const std::vector<std::wstring>& files)
{
    HWND dialog = OpenBenchDialog();
    SendMessageW(dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    PumpFor(0.5);
    PROCESS_MEMORY_COUNTERS idle = {};
    idle.cb = sizeof idle;
    GetProcessMemoryInfo(GetCurrentProcess(), &idle, sizeof idle);
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    SetForegroundWindow(dialog);
    SetFocus(testState.fileListBox);
    WaitUntilDrawn();
    for (int press = 0; press < 40; ++press) {
        PressKey(VK_DOWN, true);
        PressKey(VK_DOWN, false);
        WaitUntilDrawn(std::min<LRESULT>(press + 1, LRESULT(files.size()) - 1));
        PumpFor(0.2);
    }
    PumpFor(1.0);
    PROCESS_MEMORY_COUNTERS after = {};
    after.cb = sizeof after;
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    std::printf("peak working set, drop of %zu and 40 Down presses, preview shown: idle %.1f MB, "
                "peak %.1f MB, %.1f MB above idle, %ld decodes, caret at %ld\n",
                files.size(), Megabytes(idle.WorkingSetSize), Megabytes(after.PeakWorkingSetSize),
                Megabytes(after.PeakWorkingSetSize) - Megabytes(idle.WorkingSetSize), Decodes(),
                long(SendMessageW(testState.fileListBox, LB_GETCARETINDEX, 0, 0)));
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    return 0;
}

// The median of five runs of decode, after one that loads the codec and the file.
template <typename Decode>
double MedianDecodeTime(Decode decode, bool& decoded)
{
    decoded = decode();
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const double start = Now();
        decoded = decode() && decoded;
        times.push_back(Now() - start);
    }
    return Median(times);
}

// Pairs of files holding the same pixels, a PNG and then a WebP: a full decode of each
// and the preview's decode for a 640 x 480 box, the WebP's times as ratios to the PNG's.
int RunFormatBench(const std::vector<std::wstring>& files)
{
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    CreateImagingFactory(factory.GetAddressOf());
    for (size_t pair = 0; pair + 1 < files.size(); pair += 2) {
        double full[2] = {};
        double shown[2] = {};
        bool decoded = true;
        for (int file = 0; file < 2; ++file) {
            const wchar_t* path = files[pair + size_t(file)].c_str();
            bool ok = false;
            full[file] = MedianDecodeTime([&] {
                HBITMAP bitmap = nullptr;
                const bool done = SUCCEEDED(DecodeImageFile(factory.Get(), path, kFullSizeDecode,
                                                            nullptr, &bitmap));
                DeleteObject(bitmap);
                return done;
            }, ok);
            decoded = decoded && ok;
            shown[file] = MedianDecodeTime([&] {
                ShownPicture picture;
                const bool done = SUCCEEDED(DecodeShownPicture(factory.Get(), path, 1, 640, 480,
                                                               &picture));
                DeleteObject(picture.bitmap);
                return done;
            }, ok);
            decoded = decoded && ok;
        }
        std::printf("%ls against the same pixels as PNG%s:\n",
                    PathFindFileNameW(files[pair + 1].c_str()),
                    decoded ? "" : " (NOT DECODED: the figures are of a failure)");
        std::printf("  full decode:          %.3f s against %.3f s = %.2f x\n", full[1], full[0],
                    full[1] / full[0]);
        std::printf("  preview for 640 x 480: %.3f s against %.3f s = %.2f x\n", shown[1],
                    shown[0], shown[1] / shown[0]);
    }
    return 0;
}

constexpr size_t kPhotos = 250;

int RunTimingBench(const std::vector<std::wstring>& files)
{
    HWND dialog = OpenBenchDialog();
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    SendMessageW(dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    SetForegroundWindow(dialog);
    SetFocus(testState.fileListBox);
    WaitUntilDrawn();

    // With the codecs loaded and the files read once.
    std::vector<double> decodes;
    for (size_t index = 0; index < 8 && index < files.size(); ++index)
        decodes.push_back(FullDecodeTime(files[index]));
    std::printf("one full WIC decode:               %.3f s (median of %zu)\n", Median(decodes),
                decodes.size());

    TimeClicks(files, true, 2).Print("click, preview shown, both drawn:");
    TimeClicks(files, false, 36).Print("click, preview hidden, thumbnail:");
    if (files.size() >= kPhotos + 40)
        TimeClicks(files, false, int(kPhotos) + 2).Print("  the same, camera photos:");
    TimeNextAfterASecond(files).Print("Down after 1 s on an entry, drawn:");

    SetPreviewShown(true);
    WaitUntilDrawn();
    const long decodesBeforeResize = Decodes();
    const double resizeStart = Now();
    for (int step = 0; step < 30; ++step) {
        SetWindowPos(testState.previewWindow, nullptr, 0, 0, 400 + step * 8, 300 + step * 6,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        WaitUntilDrawn();
    }
    std::printf("30 resize steps (to 632 x 474):    %.3f s, %ld decodes\n", Now() - resizeStart,
                Decodes() - decodesBeforeResize);

    Timing held;
    // Each run stops on entries not decoded before.
    for (int run = 0; run < 3; ++run)
        TimeHeldDown(files, 100 + 50 * run, held);
    held.Print("hold Down 1.5 s, stop entry drawn:");
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool memory = argc > 1 && std::wcscmp(argv[1], L"--memory") == 0;
    const bool formats = argc > 1 && std::wcscmp(argv[1], L"--formats") == 0;
    const int first = memory || formats ? 2 : 1;
    if (argc - first < (formats ? 2 : memory ? 40 : 250)) {
        std::fprintf(stderr, "usage: preview_bench JPEG x 250 [camera JPEG x 40] | --memory JPEG x 40"
                             " | --formats (PNG WEBP) x N\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::vector<std::wstring> files(argv + first, argv + argc);
    const int result = formats  ? RunFormatBench(files)
                       : memory ? RunMemoryBench(files)
                                : RunTimingBench(files);
    PumpAll();
    CoUninitialize();
    return result;
}
