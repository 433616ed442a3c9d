#include "app/progress_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/handles.h"
#include "resources/resource.h"

namespace {

// Posted by the worker to the progress window, wParam and lParam 0.
constexpr UINT MSG_ASSEMBLY_PROGRESS = WM_APP + 16;
constexpr UINT MSG_ASSEMBLY_DONE = WM_APP + 17;

constexpr UINT_PTR ShowTimer = 1;
// A Create shorter than this looks as it always did: no window flashes up.
constexpr UINT ShowDelay = 500;

constexpr wchar_t ProgressText[] = L"PDFを作成しています… %u / %u";

// One Create's assembly as both threads see it. The worker writes only the atomics,
// and result before its last message; the UI thread reads result after the join.
struct AssemblyRun {
    std::atomic<bool> stop{false};
    std::atomic<size_t> done{0};
    std::atomic<bool> progressPosted{false};  // at most one progress message queued
    size_t total = 0;
    bool finished = false;                    // UI thread only
    AssemblyResult result;
};

AssemblyRun& RunOf(HWND window)
{
    return *reinterpret_cast<AssemblyRun*>(GetWindowLongPtrW(window, DWLP_USER));
}

void ShowProgress(HWND window, size_t done, size_t total)
{
    wchar_t text[128] = {};
    wsprintfW(text, ProgressText, static_cast<unsigned>(done), static_cast<unsigned>(total));
    SetDlgItemTextW(window, IDC_PROGRESS_TEXT, text);
    SendDlgItemMessageW(window, IDC_PROGRESS_BAR, PBM_SETPOS, done, 0);
}

// Over the middle of the owner, moved back onto the screen where that is off it.
void CentreOnOwner(HWND window)
{
    RECT owner = {};
    RECT own = {};
    GetWindowRect(GetWindow(window, GW_OWNER), &owner);
    GetWindowRect(window, &own);
    const int x = (owner.left + owner.right - (own.right - own.left)) / 2;
    const int y = (owner.top + owner.bottom - (own.bottom - own.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(window, DM_REPOSITION, 0, 0);
}

void OnInitDialog(HWND window, AssemblyRun* run)
{
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
    SendDlgItemMessageW(window, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0,
                        static_cast<LPARAM>(run->total));
    ShowProgress(window, 0, run->total);
    CentreOnOwner(window);
    SetTimer(window, ShowTimer, ShowDelay, nullptr);
}

void OnShowTimer(HWND window)
{
    KillTimer(window, ShowTimer);
    ShowWindow(window, SW_SHOW);
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, IDCANCEL)),
                 TRUE);
}

void OnProgress(HWND window)
{
    AssemblyRun& run = RunOf(window);
    // Cleared before reading, so a count newer than the one read brings a new message.
    run.progressPosted = false;
    ShowProgress(window, run.done, run.total);
}

// The assembly ends after the entries in flight; the window stays until it has.
void OnCancel(HWND window)
{
    RunOf(window).stop = true;
    EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
}

// The close box and Alt+F4 arrive as WM_CLOSE, Escape as IDCANCEL: all of them cancel.
INT_PTR CALLBACK ProgressDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(window, reinterpret_cast<AssemblyRun*>(lParam));
        return FALSE;
    case WM_TIMER:
        if (wParam == ShowTimer)
            OnShowTimer(window);
        return TRUE;
    case MSG_ASSEMBLY_PROGRESS:
        OnProgress(window);
        return TRUE;
    case MSG_ASSEMBLY_DONE:
        RunOf(window).finished = true;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
            OnCancel(window);
            break;
        }
        return TRUE;
    case WM_CLOSE:
        OnCancel(window);
        return TRUE;
    }
    return FALSE;
}

void AssembleOnWorker(HWND window, AssemblyRun& run, const SourceList& snapshot,
                      const Settings& settings, const std::wstring& outputPath,
                      const std::wstring& workFolder)
{
    // The image codecs are COM objects; this thread joins the process's free apartment.
    {
        const ComApartment com(COINIT_MULTITHREADED);
        AssemblyControl control;
        control.stop = &run.stop;
        control.progress = [&run, window](size_t done, size_t) {
            run.done = done;
            if (!run.progressPosted.exchange(true))
                PostMessageW(window, MSG_ASSEMBLY_PROGRESS, 0, 0);
        };
        run.result =
            AssemblePdf(snapshot, settings, outputPath.c_str(), workFolder.c_str(), control);
    }
    PostMessageW(window, MSG_ASSEMBLY_DONE, 0, 0);
}

bool IsOwnWindow(HWND window, HWND target)
{
    return target == window || IsChild(window, target);
}

// Dispatches the thread's messages until the worker has finished. Keys for other
// windows are dropped, since the disabled owner's list box may still hold the focus,
// and so are drops: the list does not change during a Create.
// Returns true when WM_QUIT ended the loop early; its code is then left in quitCode.
bool PumpUntilFinished(HWND window, AssemblyRun& run, WPARAM& quitCode)
{
    MSG message = {};
    while (!run.finished) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            run.stop = true;
            quitCode = message.wParam;
            return got == 0;
        }
        const bool isKey = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
        if (isKey && !IsOwnWindow(window, message.hwnd))
            continue;
        if (message.message == WM_DROPFILES) {
            DragFinish(reinterpret_cast<HDROP>(message.wParam));
            continue;
        }
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return false;
}

}  // namespace

AssemblyResult RunAssemblyWithProgress(HWND owner, const SourceList& snapshot,
                                       const Settings& settings, const std::wstring& outputPath,
                                       const std::wstring& workFolder)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    AssemblyRun run;
    run.total = snapshot.size();
    HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROGRESS),
                                     owner, ProgressDialogProc, reinterpret_cast<LPARAM>(&run));
    // Without a window to report to, the work runs here as it always did.
    if (!window)
        return AssemblePdf(snapshot, settings, outputPath.c_str(), workFolder.c_str());

    std::thread worker;
    try {
        worker = std::thread(AssembleOnWorker, window, std::ref(run), std::cref(snapshot),
                             std::cref(settings), std::cref(outputPath), std::cref(workFolder));
    } catch (const std::system_error&) {
        // Out of threads: the work runs here, as without a window.
        DestroyWindow(window);
        return AssemblePdf(snapshot, settings, outputPath.c_str(), workFolder.c_str());
    }
    EnableWindow(owner, FALSE);
    WPARAM quitCode = 0;
    const bool quit = PumpUntilFinished(window, run, quitCode);
    worker.join();
    // Enabled before the window goes, so the activation returns to the owner.
    EnableWindow(owner, TRUE);
    DestroyWindow(window);
    // The loop that owns the quit message gets it back.
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return std::move(run.result);
}
