#include "app/create/progress_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "app/messages.h"
#include "platform/handles.h"
#include "resources/resource.h"

namespace {

// Posted by the worker to the progress window, wParam and lParam 0.
constexpr UINT MSG_WORK_PROGRESS = WM_APP + 16;
constexpr UINT MSG_WORK_DONE = WM_APP + 17;

constexpr UINT_PTR ShowTimer = 1;
// Work shorter than this shows nothing: no window flashes up.
constexpr UINT ShowDelay = 500;

// One piece of work as both threads see it. The worker writes only the atomics, and
// whatever its work writes before its last message; the UI thread reads that after the
// join.
struct WorkRun {
    std::atomic<bool> stop{false};
    std::atomic<size_t> done{0};
    std::atomic<bool> progressPosted{false};  // at most one progress message queued
    size_t total = 0;
    const wchar_t* text = nullptr;
    bool named = false;                       // text shows name at its %s
    std::mutex nameLock;
    std::wstring name;                        // under nameLock
    bool finished = false;                    // UI thread only
};

WorkRun& RunOf(HWND window)
{
    return *reinterpret_cast<WorkRun*>(GetWindowLongPtrW(window, DWLP_USER));
}

void ShowProgress(HWND window, WorkRun& run, size_t done)
{
    // wsprintf writes at most 1,024 characters.
    wchar_t text[1024] = {};
    if (run.named) {
        const std::lock_guard<std::mutex> lock(run.nameLock);
        wsprintfW(text, run.text, run.name.c_str(), static_cast<unsigned>(done),
                  static_cast<unsigned>(run.total));
    } else {
        wsprintfW(text, run.text, static_cast<unsigned>(done), static_cast<unsigned>(run.total));
    }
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

void OnInitDialog(HWND window, WorkRun* run)
{
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
    // A long name gives up its middle, so that the counts after it stay in sight.
    if (run->named) {
        HWND label = GetDlgItem(window, IDC_PROGRESS_TEXT);
        SetWindowLongPtrW(label, GWL_STYLE, GetWindowLongPtrW(label, GWL_STYLE) | SS_PATHELLIPSIS);
    }
    SendDlgItemMessageW(window, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0,
                        static_cast<LPARAM>(run->total));
    ShowProgress(window, *run, 0);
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
    WorkRun& run = RunOf(window);
    // Cleared before reading, so a count newer than the one read brings a new message.
    run.progressPosted = false;
    ShowProgress(window, run, run.done);
}

// The work ends after the units in flight; the window stays until it has.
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
        OnInitDialog(window, reinterpret_cast<WorkRun*>(lParam));
        return FALSE;
    case WM_TIMER:
        if (wParam == ShowTimer)
            OnShowTimer(window);
        return TRUE;
    case MSG_WORK_PROGRESS:
        OnProgress(window);
        return TRUE;
    case MSG_WORK_DONE:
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

void PostProgress(HWND window, WorkRun& run)
{
    if (!run.progressPosted.exchange(true))
        PostMessageW(window, MSG_WORK_PROGRESS, 0, 0);
}

void WorkOnWorker(HWND window, WorkRun& run, const NamedProgressWork& work)
{
    work(
        run.stop,
        [&run, window](size_t done) {
            run.done = done;
            PostProgress(window, run);
        },
        [&run, window](const std::wstring& name) {
            {
                const std::lock_guard<std::mutex> lock(run.nameLock);
                run.name = name;
            }
            PostProgress(window, run);
        });
    PostMessageW(window, MSG_WORK_DONE, 0, 0);
}

bool IsOwnWindow(HWND window, HWND target)
{
    return target == window || IsChild(window, target);
}

// Dispatches the thread's messages until the worker has finished. Keys for other
// windows are dropped, since the disabled owner's list box may still hold the focus,
// and so are drops: the list does not change while the work runs.
// Returns true when WM_QUIT ended the loop early; its code is then left in quitCode.
bool PumpUntilFinished(HWND window, WorkRun& run, WPARAM& quitCode)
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

bool RunWork(HWND owner, const wchar_t* text, bool named, size_t total,
             const NamedProgressWork& work)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WorkRun run;
    run.total = total;
    run.text = text;
    run.named = named;
    HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROGRESS),
                                     owner, ProgressDialogProc, reinterpret_cast<LPARAM>(&run));
    if (!window)
        return false;

    std::thread worker;
    try {
        worker = std::thread(WorkOnWorker, window, std::ref(run), std::cref(work));
    } catch (const std::system_error&) {
        DestroyWindow(window);
        return false;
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
    return true;
}

}  // namespace

bool RunWithProgress(HWND owner, const wchar_t* text, size_t total, const ProgressWork& work)
{
    return RunWork(owner, text, false, total,
                   [&work](const std::atomic<bool>& stop,
                           const std::function<void(size_t)>& progress,
                           const std::function<void(const std::wstring&)>&) {
                       work(stop, progress);
                   });
}

bool RunWithNamedProgress(HWND owner, const wchar_t* text, size_t total,
                          const NamedProgressWork& work)
{
    return RunWork(owner, text, true, total, work);
}

AssemblyResult RunAssemblyWithProgress(HWND owner, const SourceList& snapshot,
                                       const Settings& settings, const std::wstring& outputPath,
                                       const std::wstring& workFolder)
{
    AssemblyResult result;
    const ProgressWork work = [&](const std::atomic<bool>& stop,
                                  const std::function<void(size_t)>& progress) {
        // The image codecs are COM objects; this thread joins the process's free apartment.
        const ComApartment com(COINIT_MULTITHREADED);
        AssemblyControl control;
        control.stop = &stop;
        control.progress = [&progress](size_t done, size_t) { progress(done); };
        result = AssemblePdf(snapshot, settings, outputPath.c_str(), workFolder.c_str(), control);
    };
    // Without a window to report to, or out of threads, the work runs here as it always did.
    if (!RunWithProgress(owner, CreatingText, snapshot.size(), work))
        return AssemblePdf(snapshot, settings, outputPath.c_str(), workFolder.c_str());
    return result;
}
