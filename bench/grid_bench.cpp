// Grid bench: the real main dialog, maximised on the session's display, and a folder of
// large JPEGs given on the command line (one file an entry). Times, in this process, one
// full WIC decode of a file, then in 大アイコン: from the moment a drop of the folder lands
// until every cell in view is drawn, and each of 8 Page Down presses (real input) until
// the screen it brings is drawn, each as a ratio to one full decode; a thread sends the
// window a message every 10 ms meanwhile and reports the longest answer.
// With --memory first: the peak working set above the program before the drop, after a
// drop of the folder in 特大アイコン and Page Down through to the end (each screen
// drawn), and the time a switch of views takes, list to grid and back, with them all.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "app/list/grid_layout.h"
#include "app/list/thumbnail_grid.h"
#include "app/list/thumbnail_pool.h"
#include "app/main_dialog.h"
#include "bench/bench_clock.h"
#include "bench/bench_decode.h"
#include "imaging/image_decode.h"
#include "resources/resource.h"
#include "tests/common/drop_files.h"
#include "tests/common/mouse_input.h"
#include "tests/common/test_state.h"

namespace {

HWND Grid()
{
    return GetDlgItem(testState.dialog, IDC_THUMBNAIL_GRID);
}

// The grid's cells as it lays them out now, from what it shows: its size, the list
// box's font height and first entry in view.
GridGeometry Geometry()
{
    const HWND grid = Grid();
    const HWND list = testState.fileListBox;
    RECT client = {};
    GetClientRect(grid, &client);
    const int textHeight = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    const SIZE size = {client.right, client.bottom};
    const GridGeometry first = MeasureGrid(GridThumbSize(grid), textHeight, size, count, 0);
    const int top = int(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    return MeasureGrid(GridThumbSize(grid), textHeight, size, count, top / first.columns);
}

// Every cell in view has its picture (or its mark) and the grid has painted it.
bool ScreenDrawn()
{
    ThumbnailPool* pool = GridThumbnailPool(Grid());
    if (!pool)
        return false;
    const GridGeometry grid = Geometry();
    const int first = grid.topRow * grid.columns;
    const int end = std::min(grid.count, first + grid.shownRows * grid.columns);
    for (int index = first; index < end; ++index) {
        if (!FindThumbnail(*pool, {testState.sourceList[size_t(index)].path, GridThumbSize(Grid())}))
            return false;
    }
    return !GetUpdateRect(Grid(), nullptr, FALSE);
}

// Runs the loop, painting at once, until the screen is drawn (at most 60 s); the time.
double WaitUntilScreenDrawn()
{
    const double limit = Now() + 60;
    for (;;) {
        PumpMessages();
        UpdateWindow(Grid());
        if (ScreenDrawn())
            return Now();
        if (Now() > limit) {
            std::printf("  (timed out)\n");
            return Now();
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}

// Sends the window WM_NULL every 10 ms while it runs, and keeps the longest answer.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND window) : thread_([this, window] { Watch(window); }) {}
    ~AnswerWatch()
    {
        stop_ = true;
        thread_.join();
    }
    double Worst() const { return worst_; }

private:
    void Watch(HWND window)
    {
        while (!stop_) {
            const double start = Now();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            worst_ = std::max(worst_.load(), Now() - start);
            Sleep(10);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<double> worst_{0};
    std::thread thread_;
};

HWND OpenMaximisedDialog()
{
    HWND dialog = CreateMainDialog(GetModuleHandleW(nullptr), testState);
    ShowWindow(dialog, SW_SHOWMAXIMIZED);
    SetForegroundWindow(dialog);
    PumpFor(0.5);
    return dialog;
}

void Command(UINT command)
{
    SendMessageW(testState.dialog, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

double Megabytes(SIZE_T bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Drops folder on the window and runs the loop until its walk has landed (at most
// 60 s); the time it landed.
double DropAndLand(HWND dialog, const std::wstring& folder)
{
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder})), 0);
    const double limit = Now() + 60;
    while (testState.sourceList.empty() && Now() < limit) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        PumpMessages();
    }
    return Now();
}

void PressPageDown()
{
    PressKey(VK_NEXT, true);
    PressKey(VK_NEXT, false);
}

int RunTimingBench(const std::wstring& folder, const std::vector<std::wstring>& files)
{
    HWND dialog = OpenMaximisedDialog();
    Command(CMD_VIEW_LARGE);
    std::vector<double> decodes;
    for (size_t index = 0; index < 8; ++index)
        decodes.push_back(FullDecodeTime(files[index % files.size()]));
    const double decode = Median(decodes);
    std::printf("one full WIC decode:                %.3f s (median of %zu)\n", decode,
                decodes.size());
    double worst = 0;
    {
        const AnswerWatch watch(dialog);
        const double start = Now();
        const double landed = DropAndLand(dialog, folder);
        const double drawn = WaitUntilScreenDrawn();
        const GridGeometry grid = Geometry();
        std::printf("drop of %zu landed after          %.3f s\n", testState.sourceList.size(),
                    landed - start);
        std::printf("first screen (%d cells) drawn:      %.3f s after it landed = %.3f x one "
                    "full decode\n", grid.shownRows * grid.columns, drawn - landed,
                    (drawn - landed) / decode);
        SetFocus(Grid());
        std::vector<double> pages;
        for (int press = 0; press < 8; ++press) {
            PumpFor(0.3);
            const int top = int(SendMessageW(testState.fileListBox, LB_GETTOPINDEX, 0, 0));
            const double pressed = Now();
            PressPageDown();
            // The key first moves the grid; then its screen is drawn.
            while (int(SendMessageW(testState.fileListBox, LB_GETTOPINDEX, 0, 0)) == top &&
                   Now() - pressed < 10) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
                PumpMessages();
            }
            pages.push_back(WaitUntilScreenDrawn() - pressed);
        }
        std::printf("Page Down, next screen drawn:       %.3f s = %.3f x one full decode (median "
                    "of 8; worst %.3f x)\n", Median(pages), Median(pages) / decode,
                    *std::max_element(pages.begin(), pages.end()) / decode);
        worst = watch.Worst();
    }
    std::printf("longest answer of the window:       %.1f ms\n", worst * 1000);
    std::printf("decodes made by the pool:           %zu\n",
                ThumbnailDecodeCount(*GridThumbnailPool(Grid())));
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    return 0;
}

int RunMemoryBench(const std::wstring& folder)
{
    HWND dialog = OpenMaximisedDialog();
    Command(CMD_VIEW_EXTRA_LARGE);
    PumpFor(0.5);
    PROCESS_MEMORY_COUNTERS idle = {};
    idle.cb = sizeof idle;
    GetProcessMemoryInfo(GetCurrentProcess(), &idle, sizeof idle);
    DropAndLand(dialog, folder);
    WaitUntilScreenDrawn();
    SetForegroundWindow(dialog);
    SetFocus(Grid());
    // Page Down to the end, each screen drawn.
    int pages = 0;
    const double start = Now();
    const int count = int(testState.sourceList.size());
    while (int(SendMessageW(testState.fileListBox, LB_GETCARETINDEX, 0, 0)) < count - 1 &&
           pages < 2000) {
        SendMessageW(Grid(), WM_KEYDOWN, VK_NEXT, 0);
        WaitUntilScreenDrawn();
        ++pages;
    }
    PROCESS_MEMORY_COUNTERS after = {};
    after.cb = sizeof after;
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    std::printf("scrolled through %d entries at 256 px: %d screens in %.1f s, %zu decodes\n",
                count, pages, Now() - start, ThumbnailDecodeCount(*GridThumbnailPool(Grid())));
    std::printf("peak working set: before the drop %.1f MB, peak %.1f MB, %.1f MB above\n",
                Megabytes(idle.WorkingSetSize), Megabytes(after.PeakWorkingSetSize),
                Megabytes(after.PeakWorkingSetSize) - Megabytes(idle.WorkingSetSize));
    std::vector<double> toList, toGrid;
    for (int round = 0; round < 5; ++round) {
        double switched = Now();
        Command(CMD_VIEW_LIST);
        UpdateWindow(dialog);
        RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        toList.push_back(Now() - switched);
        PumpFor(0.2);
        switched = Now();
        Command(CMD_VIEW_EXTRA_LARGE);
        RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        toGrid.push_back(Now() - switched);
        PumpFor(0.2);
    }
    std::printf("switch with %d entries, painted:   to the list %.3f s, to the grid %.3f s "
                "(worst of 5)\n", count, *std::max_element(toList.begin(), toList.end()),
                *std::max_element(toGrid.begin(), toGrid.end()));
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool memory = argc > 1 && std::wcscmp(argv[1], L"--memory") == 0;
    if (memory ? argc != 3 : argc < 3) {
        std::printf("usage: grid_bench FOLDER PHOTO... | grid_bench --memory FOLDER\n");
        return 2;
    }
    // The full decodes time the folder's own photos, given after it.
    const std::vector<std::wstring> photos(argv + 2, argv + argc);
    const int result = memory ? RunMemoryBench(argv[2]) : RunTimingBench(argv[1], photos);
    std::fflush(stdout);
    return result;
}
