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

#include "app/app_state.h"
#include "app/main_dialog.h"
#include "imaging/image_codec.h"
#include "resources/resource.h"
#include "tests/common/drop_files.h"

namespace {

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long Decodes()
{
#ifdef QW_BENCH_DECODE_COUNTER
    return long(appState.previewImage.decodeCount);
#else
    return -1;
#endif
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

void DrawBothNow(HWND dialog)
{
    PumpAll();
    UpdateWindow(GetDlgItem(dialog, IDC_THUMBNAIL));
    UpdateWindow(appState.previewWindow);
    PumpAll();
}

double TimeDecode(const std::wstring& path, bool kept)
{
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        const double start = Now();
        HBITMAP image = kept ? DecodeImageFile(nullptr, path.c_str(), {kDecodePixelBudget, 2048}, nullptr)
                             : DecodeImageFile(path.c_str());
        times.push_back(Now() - start);
        DeleteObject(image);
    }
    return Median(times);
}

void SelectOnly(int index)
{
    SendMessageW(appState.fileListBox, LB_SETSEL, FALSE, -1);
    SendMessageW(appState.fileListBox, LB_SETSEL, TRUE, index);
    SendMessageW(appState.fileListBox, LB_SETCARETINDEX, index, FALSE);
}

double TimeSelectionChanges(HWND dialog, int entries)
{
    std::vector<double> times;
    for (int round = 0; round < 6; ++round) {
        SelectOnly((round + 1) % entries);
        const double start = Now();
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(appState.fileListBox));
        DrawBothNow(dialog);
        times.push_back(Now() - start);
    }
    return Median(times);
}

void HoldDown(HWND listBox, double seconds, int repeatsPerSecond, std::atomic<double>* release)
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
    (void)listBox;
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
    const int entries = int(dropped.size());

    const double fullDecode = TimeDecode(files[0], false);
    const double keptDecode = TimeDecode(files[0], true);
    std::printf("one decode, full size:           %.3f s\n", fullDecode);
    std::printf("one decode, long side 2048:      %.3f s\n", keptDecode);

    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                                     MainDialogProc, 0);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    PumpAll();
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dropped)), 0);
    SendMessageW(dialog, MSG_TOGGLE_PREVIEW, 0, 0);
    SetWindowPos(appState.previewWindow, nullptr, 300, 100, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    DrawBothNow(dialog);

    const long decodesBefore = Decodes();
    const double selection = TimeSelectionChanges(dialog, entries);
    std::printf("selection change, both drawn:    %.3f s = %.2f x one 2048 decode, %.2f x one full decode\n",
                selection, selection / keptDecode, selection / fullDecode);
    if (decodesBefore >= 0)
        std::printf("  decodes for 6 changes:         %ld\n", Decodes() - decodesBefore);

    const long decodesBeforeResize = Decodes();
    const double resizeStart = Now();
    for (int step = 0; step < 30; ++step) {
        SetWindowPos(appState.previewWindow, nullptr, 0, 0, 400 + step * 12, 300 + step * 9,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        DrawBothNow(dialog);
    }
    std::printf("30 resize steps:                 %.3f s", Now() - resizeStart);
    if (decodesBeforeResize >= 0)
        std::printf(", %ld decodes", Decodes() - decodesBeforeResize);
    std::printf("\n");

    SelectOnly(0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(appState.fileListBox));
    SetForegroundWindow(dialog);
    SetFocus(appState.fileListBox);
    DrawBothNow(dialog);
    const long decodesBeforeHold = Decodes();
    std::atomic<double> release{0};
    std::thread keys(HoldDown, appState.fileListBox, 1.5, 30, &release);
    // Runs the loop until three seconds pass without a message after the release.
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
    const LRESULT caret = SendMessageW(appState.fileListBox, LB_GETCARETINDEX, 0, 0);
    std::printf("hold Down 1.5 s (45 repeats):    settled %.3f s after release, caret at %ld",
                std::max(0.0, lastActivity - release.load()), long(caret));
    if (decodesBeforeHold >= 0) {
        std::printf(", %ld decodes", Decodes() - decodesBeforeHold);
#ifdef QW_BENCH_DECODE_COUNTER
        const bool shown = caret >= 0 && size_t(caret) < appState.sourceList.size() &&
                           appState.previewImage.path == appState.sourceList[size_t(caret)] &&
                           appState.previewImage.decoded;
        std::printf(", caret entry %s", shown ? "shown" : "NOT shown");
#endif
    }
    std::printf("\n");
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    CoUninitialize();
    return 0;
}
