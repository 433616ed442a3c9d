// Preview bench: the real main dialog on the session's display, with large JPEGs given
// on the command line. Times, in this process, one decode of a file, a selection
// change until both windows are drawn, 30 resize steps of the preview window, and a
// held Down key (repeats through the input queue) until the display settles.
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
#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "app/fitted_drawing.h"
#include "app/preview.h"
#include "app/preview_window.h"
#include "app/thumbnail_box.h"
#include "resources/resource.h"
#include "tests/common/drop_files.h"

namespace {

long Decodes()
{
    return long(testState.preview.decodeCount);
}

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

// A decode at the size the preview keeps.
HBITMAP DecodeAtPreviewSize(const std::wstring& path)
{
    HBITMAP image = nullptr;
    DecodeImageFile(nullptr, path.c_str(), {kDecodePixelBudget, 2048}, nullptr, &image);
    return image;
}

void DrawBothNow(HWND dialog)
{
    PumpAll();
    UpdateWindow(GetDlgItem(dialog, IDC_THUMBNAIL));
    UpdateWindow(testState.previewWindow);
    PumpAll();
}

// The median over two rounds of every file.
double TimeDecode(const std::vector<std::wstring>& files, bool kept)
{
    std::vector<double> times;
    for (int round = 0; round < 2; ++round) {
        for (const std::wstring& path : files) {
            const double start = Now();
            HBITMAP image = kept ? DecodeImageFile(nullptr, path.c_str(),
                                                   {kDecodePixelBudget, 2048}, nullptr)
                                 : DecodeImageFile(path.c_str());
            times.push_back(Now() - start);
            DeleteObject(image);
        }
    }
    return Median(times);
}

void SelectOnly(int index)
{
    SendMessageW(testState.fileListBox, LB_SETSEL, FALSE, -1);
    SendMessageW(testState.fileListBox, LB_SETSEL, TRUE, index);
    SendMessageW(testState.fileListBox, LB_SETCARETINDEX, index, FALSE);
}

struct SelectionTiming {
    double change;   // median time from the change until both windows are drawn
    double ratio;    // median of each change over a decode of the same file just before
};

// Each change is paired with a decode of the same file timed just before it, so drift
// in the machine's speed cancels out.
SelectionTiming TimeSelectionChanges(HWND dialog, const std::vector<std::wstring>& dropped)
{
    std::vector<double> changes;
    std::vector<double> ratios;
    for (int round = 0; round < 8; ++round) {
        const int index = (round + 1) % int(dropped.size());
        double start = Now();
        DeleteObject(DecodeImageFile(nullptr, dropped[size_t(index)].c_str(),
                                     {kDecodePixelBudget, 2048}, nullptr));
        const double decode = Now() - start;
        SelectOnly(index);
        start = Now();
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(testState.fileListBox));
        DrawBothNow(dialog);
        changes.push_back(Now() - start);
        ratios.push_back(changes.back() / decode);
    }
    return {Median(changes), Median(ratios)};
}

void HoldDown(double seconds, int repeatsPerSecond, std::atomic<double>* release)
{
    INPUT key = {};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_DOWN;
    const int repeats = int(seconds * repeatsPerSecond);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        SendInput(1, &key, sizeof key);
        Sleep(1000 / repeatsPerSecond);
    }
    key.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &key, sizeof key);
    release->store(Now());
}

// Holds Down in the list from its first entry and runs the loop until three seconds
// pass without a message after the release. Returns the time from the release to the
// last message handled.
double TimeHeldDown(HWND dialog)
{
    SelectOnly(0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(testState.fileListBox));
    SetForegroundWindow(dialog);
    SetFocus(testState.fileListBox);
    DrawBothNow(dialog);
    const long decodesBefore = Decodes();
    std::atomic<double> release{0};
    std::thread keys(HoldDown, 1.5, 30, &release);
    for (;;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        PumpAll();
        const double released = release.load();
        if (released > 0 && Now() - std::max(lastActivity, released) > 3.0)
            break;
        if (released > 0 && Now() - released > 120)
            break;
    }
    keys.join();
    const double settled = std::max(0.0, lastActivity - release.load());
    const LRESULT caret = SendMessageW(testState.fileListBox, LB_GETCARETINDEX, 0, 0);
    std::printf("hold Down 1.5 s (45 repeats):    settled %.3f s after release, caret at %ld",
                settled, long(caret));
    if (decodesBefore >= 0) {
        std::printf(", %ld decodes", Decodes() - decodesBefore);
        const bool shown = caret >= 0 && size_t(caret) < testState.sourceList.size() &&
                           testState.preview.path == testState.sourceList[size_t(caret)] &&
                           testState.preview.decoded;
        std::printf(", caret entry %s", shown ? "shown" : "NOT shown");
    }
    std::printf("\n");
    return settled;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: preview_bench JPEG JPEG...\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<std::wstring> files(argv + 1, argv + argc);
    std::vector<std::wstring> dropped;
    for (int copy = 0; copy < 20; ++copy)
        dropped.insert(dropped.end(), files.begin(), files.end());

    HWND dialog = CreateMainDialog(GetModuleHandleW(nullptr), testState);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    PumpAll();
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dropped)), 0);
    SendMessageW(dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    SetWindowPos(testState.previewWindow, nullptr, 300, 100, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    DrawBothNow(dialog);

    // Timed here, with the codecs loaded and the files read once.
    const double fullDecode = TimeDecode(files, false);
    const double keptDecode = TimeDecode(files, true);
    std::printf("one decode, full size:           %.3f s\n", fullDecode);
    std::printf("one decode, long side 2048:      %.3f s\n", keptDecode);

    // One draw of a kept image into a window-sized memory bitmap.
    {
        HBITMAP image = DecodeAtPreviewSize(files[0].c_str());
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP target = CreateCompatibleBitmap(screen, 640, 480);
        HGDIOBJ previous = SelectObject(memory, target);
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            const double start = Now();
            DrawImageFitted(memory, {0, 0, 640, 480}, image);
            GdiFlush();
            times.push_back(Now() - start);
        }
        std::printf("one draw into 640 x 480:         %.3f s\n", Median(times));
        SelectObject(memory, previous);
        DeleteObject(target);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        DeleteObject(image);
    }

    const long decodesBefore = Decodes();
    const SelectionTiming selection = TimeSelectionChanges(dialog, dropped);
    std::printf("selection change, both drawn:    %.3f s = %.2f x one 2048 decode of the same file\n",
                selection.change, selection.ratio);
    if (decodesBefore >= 0)
        std::printf("  decodes for 8 changes:         %ld\n", Decodes() - decodesBefore);

    const long decodesBeforeResize = Decodes();
    const double resizeStart = Now();
    for (int step = 0; step < 30; ++step) {
        SetWindowPos(testState.previewWindow, nullptr, 0, 0, 400 + step * 12, 300 + step * 9,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        DrawBothNow(dialog);
    }
    std::printf("30 resize steps:                 %.3f s", Now() - resizeStart);
    if (decodesBeforeResize >= 0)
        std::printf(", %ld decodes", Decodes() - decodesBeforeResize);
    std::printf("\n");

    for (int run = 0; run < 3; ++run)
        TimeHeldDown(dialog);
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    CoUninitialize();
    return 0;
}
