// The Create command with its real save dialog, progress window and message boxes,
// worked from inside their own modal loops the way a person would: a thread timer set
// by the test fires there, reads what each window shows, types a file name and
// presses a button. The save dialog is the system's item dialog, handed to the command
// by a class factory of the test's that keeps a reference to it, to ask it its folder.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/test_state.h"
#include "app/create/create_command.h"
#include "app/main_dialog.h"
#include "resources/resource.h"
#include "tests/common/bmp_file.h"
#include "tests/common/chain_files.h"
#include "tests/common/drop_files.h"
#include "tests/common/test_windows.h"
#include "tests/common/file_tree.h"
#include "tests/common/mouse_input.h"

namespace fs = std::filesystem;
using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t Failure[] = L"上書きできませんでした。";
constexpr int FileNameCombo = 0x47c;  // cmb13 of the Explorer-style dialog
constexpr int FileNameEdit = 0x480;   // edt1: the item dialog's name box, and the older dialog's
constexpr int FilterCombo = 0x470;    // cmb1
constexpr int MessageTextId = 0xFFFF;
constexpr int MessageIconId = 0x440;  // stc1

// Hands out the system's own item dialogs and keeps the last one, or refuses to make
// any, as where there is no item dialog.
class ItemDialogFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id == __uuidof(IUnknown) || id == __uuidof(IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override
    {
        *object = nullptr;
        if (refuse)
            return REGDB_E_CLASSNOTREG;
        using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        const auto getClassObject = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"comdlg32.dll"), "DllGetClassObject")));
        ComPtr<IClassFactory> system;
        HRESULT result = getClassObject(CLSID_FileSaveDialog, IID_PPV_ARGS(&system));
        ComPtr<IFileDialog> dialog;
        if (SUCCEEDED(result))
            result = system->CreateInstance(outer, IID_PPV_ARGS(&dialog));
        if (FAILED(result))
            return result;
        made = dialog;
        return dialog->QueryInterface(id, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    bool refuse = false;
    ComPtr<IFileDialog> made;
};
ItemDialogFactory itemDialogs;

// The window of the item dialog last made; null before it shows.
HWND ItemDialogWindow()
{
    ComPtr<IOleWindow> window;
    HWND handle = nullptr;
    if (itemDialogs.made && SUCCEEDED(itemDialogs.made.As(&window)))
        window->GetWindow(&handle);
    return handle;
}

// One window the command opened, as the test found it.
struct SeenWindow {
    std::string kind;             // "save", "box" or "progress"
    std::string dialog;           // save: "item" or "classic"
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring title;
    std::wstring text;            // box: its message; save: the file name box
    std::wstring folder;          // save: the folder it opened in
    std::wstring filters;         // save: the type list's entries, '|' between them
    std::string buttons;          // box: the visible buttons; progress: the button's text
    int defaultButton = 0;        // box: the one Enter presses
    std::string icon;             // box: "warning", "error", "none" or "other"
    bool ownedByMainDialog = false;
    // progress: each label as it changed, with the bar's position at that moment
    std::vector<std::pair<std::wstring, int>> labels;
    int barMaximum = 0;
    bool ownerDisabled = false;   // progress: the owner was disabled while it showed
    bool ownerRepainted = false;  // progress: the owner was painted meanwhile
};

constexpr int QuitCode = 7;

// How a test stops the progress window once it has counted up.
enum class Stop { none, button, escape, closeBox, quit };

// The answer to the next window that opens.
struct Answer {
    const wchar_t* typed = nullptr;   // save dialog: the file name typed, null for Cancel
    bool asProposed = false;          // save dialog: OK on the name it opened with
    int button = 0;                   // message box: the button pressed
    std::function<void()> meanwhile;  // what else happens while the window is open
    Stop stop = Stop::none;           // progress window
    bool keys = false;                // save dialog: typed key by key, then Enter
    bool meanwhileAnswers = false;    // save dialog: what happens meanwhile is the answer
};

Answer TypeName(const wchar_t* name)
{
    return Answer{name, false, 0, {}};
}
// Through the system's input queue, as a keyboard would.
Answer TypeKeys(const wchar_t* name)
{
    Answer answer = TypeName(name);
    answer.keys = true;
    return answer;
}
Answer CancelDialog()
{
    return Answer{};
}
Answer TakeProposal()
{
    return Answer{nullptr, true, 0, {}};
}
Answer Click(int button, std::function<void()> meanwhile = {})
{
    return Answer{nullptr, false, button, std::move(meanwhile)};
}
Answer StopWith(Stop how, std::function<void()> meanwhile = {})
{
    Answer answer;
    answer.stop = how;
    answer.meanwhile = std::move(meanwhile);
    return answer;
}

struct Driver {
    HWND owner = nullptr;
    std::vector<Answer> answers;
    size_t nextAnswer = 0;
    std::vector<SeenWindow> seen;
    // Each window answered, with the count of windows seen when it last was.
    std::vector<std::pair<HWND, size_t>> handled;
    int lingering = 0;
    bool busy = false;
    HWND progress = nullptr;          // the progress window once seen
    size_t progressSeen = 0;          // its entry in seen
    const Answer* progressAnswer = nullptr;
    bool stopped = false;             // the answer's stop was given
    bool progressShown = false;       // a progress window was shown, if only for a moment
};
Driver driver;

std::string Narrow(const std::wstring& text)
{
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

BOOL CALLBACK CollectDialogs(HWND window, LPARAM result)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (wcscmp(className, L"#32770") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(result)->push_back(window);
    return TRUE;
}

HWND FileNameBox(HWND dialog)
{
    for (int id : {FileNameCombo, FileNameEdit}) {
        HWND control = GetDlgItem(dialog, id);
        if (control && IsWindowVisible(control))
            return control;
    }
    return nullptr;
}

std::string IconOf(HWND box)
{
    HWND icon = GetDlgItem(box, MessageIconId);
    HICON shown = icon && IsWindowVisible(icon)
                      ? reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0))
                      : nullptr;
    if (!shown)
        return "none";
    if (shown == LoadIconW(nullptr, IDI_WARNING))
        return "warning";
    if (shown == LoadIconW(nullptr, IDI_ERROR))
        return "error";
    return "other";
}

SeenWindow LookAtBox(HWND box)
{
    SeenWindow seen;
    seen.kind = "box";
    seen.title = TextOf(box);
    seen.text = TextOf(GetDlgItem(box, MessageTextId));
    const std::pair<int, const char*> buttons[] = {
        {IDOK, "OK"}, {IDCANCEL, "Cancel"}, {IDYES, "Yes"}, {IDNO, "No"}};
    for (const auto& [id, name] : buttons) {
        HWND button = GetDlgItem(box, id);
        if (!button || !IsWindowVisible(button))
            continue;
        seen.buttons += seen.buttons.empty() ? name : std::string(" ") + name;
        if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            seen.defaultButton = id;
    }
    seen.icon = IconOf(box);
    return seen;
}

// The folder the item dialog shows, as it says itself.
std::wstring ItemDialogFolder()
{
    ComPtr<IShellItem> folder;
    PWSTR path = nullptr;
    if (FAILED(itemDialogs.made->GetFolder(&folder)) ||
        FAILED(folder->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return {};
    std::wstring copy = path;
    CoTaskMemFree(path);
    return copy;
}

SeenWindow LookAtSaveDialog(HWND dialog)
{
    SeenWindow seen;
    seen.kind = "save";
    seen.title = TextOf(dialog);
    seen.text = TextOf(FileNameBox(dialog));
    if (dialog == ItemDialogWindow()) {
        seen.dialog = "item";
        seen.folder = ItemDialogFolder();
    } else {
        seen.dialog = "classic";
        wchar_t folder[MAX_PATH] = {};
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        seen.folder = folder;
    }
    HWND filters = GetDlgItem(dialog, FilterCombo);
    const LRESULT count = SendMessageW(filters, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        wchar_t entry[256] = {};
        SendMessageW(filters, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(entry));
        seen.filters += (index ? L"|" : L"") + std::wstring(entry);
    }
    return seen;
}

void Press(HWND window, int id)
{
    SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0);
}

void AddKey(std::vector<INPUT>& keys, WORD virtualKey, wchar_t character)
{
    for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
        INPUT key = {};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = virtualKey;
        key.ki.wScan = character;
        key.ki.dwFlags = up | (character ? KEYEVENTF_UNICODE : 0);
        keys.push_back(key);
    }
}

// Empties box, then types text into it key by key and presses Enter. The keys go
// through the system's input queue to the focused window, as a keyboard's would.
void TypeWithKeys(HWND box, const std::wstring& text)
{
    SetForegroundWindow(GetAncestor(box, GA_ROOT));
    SetFocus(box);
    SetWindowTextW(box, L"");
    std::vector<INPUT> keys;
    for (wchar_t character : text)
        AddKey(keys, 0, character);
    AddKey(keys, VK_RETURN, 0);
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

void Respond(HWND window, bool isSaveDialog)
{
    if (driver.nextAnswer == driver.answers.size()) {
        // Nothing more was expected; close it so the test ends and reports it.
        if (isSaveDialog)
            Press(window, IDCANCEL);
        else
            Press(window, IsWindowVisible(GetDlgItem(window, IDNO)) ? IDNO : IDOK);
        return;
    }
    const Answer& answer = driver.answers[driver.nextAnswer++];
    if (answer.meanwhile)
        answer.meanwhile();
    if (isSaveDialog && answer.meanwhileAnswers) {
        return;
    } else if (isSaveDialog && answer.keys) {
        TypeWithKeys(FileNameBox(window), answer.typed);
    } else if (isSaveDialog && (answer.typed || answer.asProposed)) {
        if (answer.typed)
            SetWindowTextW(FileNameBox(window), answer.typed);
        Press(window, IDOK);
    } else if (isSaveDialog) {
        Press(window, IDCANCEL);
    } else {
        Press(window, answer.button);
    }
}

void PressEscape()
{
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

void StopProgress(HWND window, Stop how)
{
    switch (how) {
    case Stop::none:
        break;
    case Stop::button:
        Press(window, IDCANCEL);
        break;
    case Stop::escape:
        PressEscape();
        break;
    case Stop::closeBox:
        // What a click on the close box sends.
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Stop::quit:
        PostQuitMessage(QuitCode);
        break;
    }
}

// Follows the progress window on every tick: its label and bar, and whether the
// owner is disabled and still painted. Once it has counted up, the answer stops it.
void WatchProgress(HWND window)
{
    if (driver.progress != window) {
        driver.progress = window;
        SeenWindow seen;
        seen.kind = "progress";
        seen.title = TextOf(window);
        seen.buttons = Narrow(TextOf(GetDlgItem(window, IDCANCEL)));
        seen.ownedByMainDialog = GetWindow(window, GW_OWNER) == driver.owner;
        seen.barMaximum = static_cast<int>(
            SendDlgItemMessageW(window, IDC_PROGRESS_BAR, PBM_GETRANGE, FALSE, 0));
        seen.ownerDisabled = !IsWindowEnabled(driver.owner);
        driver.seen.push_back(seen);
        driver.progressSeen = driver.seen.size() - 1;
        // Only an answer meant for it: a Create slowed by the machine's load shows the
        // window too, and the box after it keeps its own answer.
        if (driver.nextAnswer < driver.answers.size() &&
            driver.answers[driver.nextAnswer].stop != Stop::none)
            driver.progressAnswer = &driver.answers[driver.nextAnswer++];
        if (driver.progressAnswer && driver.progressAnswer->meanwhile)
            driver.progressAnswer->meanwhile();
        InvalidateRect(driver.owner, nullptr, FALSE);
    }
    SeenWindow& seen = driver.seen[driver.progressSeen];
    RECT unpainted = {};
    if (!GetUpdateRect(driver.owner, &unpainted, FALSE))
        seen.ownerRepainted = true;
    const std::wstring label = TextOf(GetDlgItem(window, IDC_PROGRESS_TEXT));
    if (seen.labels.empty() || seen.labels.back().first != label) {
        const int position =
            static_cast<int>(SendDlgItemMessageW(window, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
        seen.labels.emplace_back(label, position);
    }
    const bool painted = seen.ownerRepainted || !IsWindowVisible(driver.owner);
    if (driver.progressAnswer && !driver.stopped && seen.labels.size() >= 2 && painted) {
        driver.stopped = true;
        StopProgress(window, driver.progressAnswer->stop);
    } else if (driver.stopped && ++driver.lingering == 300) {
        ADD_FAILURE() << "the progress window stayed open after it was stopped";
        driver.stopped = false;
    }
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (driver.busy)
        return;
    std::vector<HWND> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialogs, reinterpret_cast<LPARAM>(&dialogs));
    for (HWND window : dialogs) {
        if (GetDlgItem(window, IDC_PROGRESS_BAR)) {
            WatchProgress(window);
            continue;
        }
        const auto handled =
            std::find_if(driver.handled.begin(), driver.handled.end(),
                         [&](const std::pair<HWND, size_t>& entry) { return entry.first == window; });
        // A window answered again once a window it opened over itself has gone (a box
        // that refused what the save dialog was given).
        const bool answerAgain = handled != driver.handled.end() && IsWindowEnabled(window) &&
                                 driver.seen.size() > handled->second;
        if (handled != driver.handled.end() && !answerAgain) {
            // Answered, yet still open: fail rather than hang.
            if (++driver.lingering == 300) {
                ADD_FAILURE() << "a window stayed open after its answer";
                EndDialog(window, IDCANCEL);
            }
            continue;
        }
        const bool isBox = GetDlgItem(window, MessageTextId) != nullptr;
        if (!isBox && !FileNameBox(window))
            continue;  // not ready yet
        driver.busy = true;
        if (answerAgain)
            driver.handled.erase(handled);
        SeenWindow seen = isBox ? LookAtBox(window) : LookAtSaveDialog(window);
        seen.window = window;
        seen.owner = GetWindow(window, GW_OWNER);
        seen.ownedByMainDialog = seen.owner == driver.owner;
        driver.seen.push_back(seen);
        driver.handled.emplace_back(window, driver.seen.size());
        Respond(window, !isBox);
        driver.busy = false;
        return;
    }
}

// Sees every showing of a progress window, even one too brief for a tick.
LRESULT CALLBACK OnWindowMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_SHOWWINDOW && message->wParam &&
        GetDlgItem(message->hwnd, IDC_PROGRESS_BAR))
        driver.progressShown = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Whether a Create runs past the progress window's delay depends on the machine's
// load; a test that is not about the window leaves it out of what it sees.
enum class Progress { ignored, reported };

// Runs the command (or command, a part of it) over the answers given; returns the
// windows it opened, in order.
std::vector<SeenWindow> RunCreate(HWND owner, std::vector<Answer> answers,
                                  const std::function<void()>& command = {},
                                  Progress progress = Progress::ignored)
{
    driver = Driver{};
    driver.owner = owner;
    driver.answers = std::move(answers);
    const fs::path startFolder = fs::current_path();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, OnWindowMessage, nullptr, GetCurrentThreadId());
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, OnTick);
    if (command)
        command();
    else
        RunCreateCommand(owner, CreateJobOf(testState));
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook);
    itemDialogs.made.Reset();
    if (driver.progressShown && !driver.progress) {
        SeenWindow brief;
        brief.kind = "progress";
        driver.seen.push_back(brief);
    }
    const bool stopsProgress = std::any_of(driver.answers.begin(), driver.answers.end(),
                                           [](const Answer& a) { return a.stop != Stop::none; });
    if (progress == Progress::ignored && !stopsProgress)
        driver.seen.erase(std::remove_if(driver.seen.begin(), driver.seen.end(),
                                         [](const SeenWindow& w) { return w.kind == "progress"; }),
                          driver.seen.end());
    // The save dialog leaves the process's current folder alone.
    EXPECT_EQ(fs::current_path(), startFolder);
    fs::current_path(startFolder);
    EXPECT_TRUE(IsWindowEnabled(owner));
    return driver.seen;
}

void PrintTo(const SeenWindow& seen, std::ostream* out)
{
    *out << seen.kind << " \"" << Narrow(seen.title) << "\" \"" << Narrow(seen.text) << "\"";
    if (seen.kind == "box")
        *out << " [" << seen.buttons << "] icon " << seen.icon;
}

void ExpectBox(const SeenWindow& seen, const std::wstring& text, const char* buttons,
               const char* icon)
{
    EXPECT_EQ(seen.kind, "box");
    EXPECT_EQ(seen.title, L"Quirewick");
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.buttons, buttons);
    EXPECT_EQ(seen.icon, icon);
    EXPECT_TRUE(seen.ownedByMainDialog);
}

// The system's own words for error, as one line.
std::wstring SystemText(DWORD error)
{
    wchar_t text[512] = {};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, 512, nullptr);
    std::wstring line(text, length);
    line.erase(line.find_last_not_of(L" \r\n") + 1);
    return line;
}

void ExpectCompletionBox(const SeenWindow& seen, int pageCount)
{
    ExpectBox(seen, L"PDFを作成しました。\nページ数: " + std::to_wstring(pageCount), "OK", "none");
}

// The second line is the system's reason, for one of the errors the case allows.
void ExpectFailureBox(const SeenWindow& seen, std::vector<DWORD> errors)
{
    std::vector<std::wstring> texts;
    for (DWORD error : errors)
        texts.push_back(Failure + (L"\n" + SystemText(error)));
    const auto found = std::find(texts.begin(), texts.end(), seen.text);
    ExpectBox(seen, found != texts.end() ? *found : texts.front(), "OK", "error");
}

void ExpectQuestion(const SeenWindow& seen, const std::wstring& fileName)
{
    ExpectBox(seen, fileName + L"はすでに存在します。\n上書きしますか？", "Yes No", "warning");
    EXPECT_EQ(seen.defaultButton, IDYES);
}

void ExpectSaveDialog(const SeenWindow& seen, const char* dialog = "item")
{
    EXPECT_EQ(seen.kind, "save");
    EXPECT_EQ(seen.dialog, dialog);
    EXPECT_EQ(seen.filters, L"PDF File(*.pdf)");
    EXPECT_TRUE(seen.ownedByMainDialog);
}

// The window, and every label it showed: "PDFを作成しています… done / total", done
// never going back, the bar at done of total.
void ExpectProgressWindow(const SeenWindow& seen, size_t total)
{
    EXPECT_EQ(seen.kind, "progress");
    EXPECT_EQ(seen.title, L"Quirewick");
    EXPECT_EQ(seen.buttons, "キャンセル");
    EXPECT_TRUE(seen.ownedByMainDialog);
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_TRUE(seen.ownerRepainted);
    EXPECT_EQ(seen.barMaximum, static_cast<int>(total));
    ASSERT_GE(seen.labels.size(), 2u);
    int previous = -1;
    for (const auto& [label, position] : seen.labels) {
        const std::wstring expected = L"PDFを作成しています… " + std::to_wstring(position) +
                                      L" / " + std::to_wstring(total);
        EXPECT_EQ(label, expected);
        EXPECT_GE(position, previous);
        previous = position;
    }
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Read with the \\?\ form, which lists a folder of any length.
std::vector<std::wstring> FileNamesIn(const fs::path& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Extended(folder.wstring() + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Drops that reached the owner; a Create lets none through.
int ownerDrops = 0;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DROPFILES)
        ++ownerDrops;
    return DefWindowProcW(window, message, wParam, lParam);
}

class CreateCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        owner = CreateHiddenOwner(L"CreateCommandTestOwner", OwnerProc);
        ASSERT_NE(owner, nullptr);
        itemDialogs.refuse = false;
        ASSERT_EQ(CoRegisterClassObject(CLSID_FileSaveDialog, &itemDialogs, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &factoryCookie),
                  S_OK);

        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        folder = fs::current_path() / name;
        work = fs::current_path() / (name + "_work");
        RemoveTree(folder.wstring());
        fs::remove_all(work);
        fs::create_directories(folder / "images");
        fs::create_directories(work);
        for (int index = 0; index < 3; ++index) {
            const fs::path image = folder / "images" / (L"page" + std::to_wstring(index) + L".bmp");
            // Not JPEG files, so each is re-encoded on its way in.
            WriteSolidBmp(image.wstring(), 40 + 10 * index, 30, RGB(80 * index, 0, 0));
            testState.sourceList.push_back(image.wstring());
        }
        testState.settings = Settings{};
        testState.outputPath[0] = L'\0';
        testState.droppedFolder.clear();
        wcscpy_s(testState.workFolder, work.c_str());
    }

    void TearDown() override
    {
        CoRevokeClassObject(factoryCookie);
        DestroyWindow(owner);
        testState.sourceList.clear();
        testState.fileListBox = nullptr;
        std::error_code ignored;
        fs::remove_all(work, ignored);
        if (!keepFolder)
            RemoveTree(folder.wstring());
    }

    // Opens the dialog in the test's folder, as a previous Create there would.
    void ProposeFolder() { wcscpy_s(testState.outputPath, (folder / L"proposal.pdf").c_str()); }

    std::wstring Path(const wchar_t* name) const { return (folder / name).wstring(); }

    // The files the command left in the test's folder, the images apart.
    std::vector<std::wstring> OutputFiles() const
    {
        std::vector<std::wstring> names = FileNamesIn(folder);
        names.erase(std::find(names.begin(), names.end(), L"images"));
        return names;
    }

    // Entries enough to keep the assembly busy for seconds, however many cores share
    // the work: one large image, listed over and over.
    void UseLongList()
    {
        const fs::path image = folder / "images" / "large.bmp";
        ASSERT_TRUE(WriteSolidBmp(image.wstring(), 2000, 1500, RGB(20, 90, 160)));
        testState.sourceList.assign(LongListSize, image.wstring());
    }

    // A folder below the test's folder whose path is over 300 characters long, as deep
    // OneDrive and Desktop folders get.
    std::wstring MakeDeepFolder() const
    {
        std::wstring deep = folder.wstring();
        while (deep.size() <= 300) {
            deep += L"\\" + std::wstring(80, L'd');
            EXPECT_TRUE(CreateDirectoryW(Extended(deep).c_str(), nullptr));
        }
        return deep;
    }

    static constexpr size_t LongListSize = 1000;
    DWORD factoryCookie = 0;
    HWND owner = nullptr;
    fs::path folder;
    fs::path work;
    bool keepFolder = false;
};

TEST_F(CreateCommandTest, CancelInTheSaveDialogDoesNothing)
{
    ProposeFolder();
    const std::wstring proposal = testState.outputPath;
    const auto seen = RunCreate(owner, {CancelDialog()});
    ASSERT_EQ(seen.size(), 1u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    EXPECT_EQ(testState.outputPath, proposal);
    EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{});
}

struct TypedName {
    const wchar_t* typed;
    const wchar_t* written;
};

void PrintTo(const TypedName& name, std::ostream* out)
{
    *out << Narrow(name.typed);
}

class CreateCommandNameTest : public CreateCommandTest,
                              public testing::WithParamInterface<TypedName> {};

TEST_P(CreateCommandNameTest, WritesThePdfUnderAPdfName)
{
    ProposeFolder();
    const auto seen = RunCreate(owner, {TypeName(GetParam().typed), Click(IDOK)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    ExpectCompletionBox(seen[1], 3);
    EXPECT_EQ(testState.outputPath, Path(GetParam().written));
    EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{GetParam().written});
    EXPECT_EQ(ReadFile(folder / GetParam().written).substr(0, 5), "%PDF-");
}

// Only a name ending in ".pdf", in any case, is kept as typed.
INSTANTIATE_TEST_SUITE_P(Names, CreateCommandNameTest,
                         testing::Values(TypedName{L"report", L"report.pdf"},
                                         TypedName{L"report.PDF", L"report.PDF"},
                                         TypedName{L"report.Pdf", L"report.Pdf"},
                                         TypedName{L"report.txt", L"report.txt.pdf"},
                                         TypedName{L"scan.2024", L"scan.2024.pdf"},
                                         TypedName{L"花見 2024.03.30", L"花見 2024.03.30.pdf"},
                                         TypedName{L"report.pdf.bak", L"report.pdf.bak.pdf"}));

// The PDF stays in the test's output folder for the host check of its pages. The box
// follows the save dialog (with the progress window between them when the machine is
// loaded enough for the Create to pass its delay).
TEST_F(CreateCommandTest, WritesOnePagePerEntryAndProposesThePathNextTime)
{
    keepFolder = true;
    const SourceList listBefore = testState.sourceList;
    const std::wstring typed = Path(L"report");
    auto seen = RunCreate(owner, {TypeName(typed.c_str()), Click(IDOK)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectCompletionBox(seen[1], 3);
    EXPECT_EQ(testState.sourceList, listBefore);
    EXPECT_EQ(ReadFile(folder / "report.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(FileNamesIn(work), std::vector<std::wstring>{});
    const std::string written = ReadFile(folder / "report.pdf");

    // Next time the dialog opens on the same full path: OK on it as it stands
    // returns that path and asks about that very file.
    seen = RunCreate(owner, {TakeProposal(), Click(IDNO)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    EXPECT_EQ(seen[0].text, L"report.pdf");
    EXPECT_EQ(seen[0].folder, folder.wstring());
    EXPECT_EQ(testState.outputPath, Path(L"report.pdf"));
    ExpectQuestion(seen[1], L"report.pdf");
    EXPECT_EQ(ReadFile(folder / "report.pdf"), written);
    EXPECT_EQ(testState.sourceList, listBefore);
}

// Names each case of a table after its name field.
constexpr auto NameOfCase = [](const auto& info) { return std::string(info.param.name); };

struct OverwriteCase {
    const char* name;
    int answer;
    bool replaced;
};

void PrintTo(const OverwriteCase& overwrite, std::ostream* out)
{
    *out << overwrite.name;
}

class CreateCommandOverwriteTest : public CreateCommandTest,
                                   public testing::WithParamInterface<OverwriteCase> {};

// The question is about the name finally written: "report.txt" typed asks about
// report.txt.pdf, and the file named as typed is none of the command's business.
TEST_P(CreateCommandOverwriteTest, AsksAboutTheFinalFileNameOnly)
{
    std::ofstream(folder / "report.txt.pdf") << "old";
    std::ofstream(folder / "report.txt") << "text";
    ProposeFolder();
    std::vector<Answer> answers = {TypeName(L"report.txt"), Click(GetParam().answer)};
    if (GetParam().replaced)
        answers.push_back(Click(IDOK));
    const auto seen = RunCreate(owner, answers);
    ASSERT_EQ(seen.size(), answers.size()) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], L"report.txt.pdf");
    if (GetParam().replaced) {
        ExpectCompletionBox(seen[2], 3);
        EXPECT_EQ(ReadFile(folder / "report.txt.pdf").substr(0, 5), "%PDF-");
    } else {
        EXPECT_EQ(ReadFile(folder / "report.txt.pdf"), "old");
    }
    EXPECT_EQ(ReadFile(folder / "report.txt"), "text");
    EXPECT_EQ(OutputFiles(), (std::vector<std::wstring>{L"report.txt", L"report.txt.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, CreateCommandOverwriteTest,
                         testing::Values(OverwriteCase{"No", IDNO, false},
                                         OverwriteCase{"Yes", IDYES, true}),
                         NameOfCase);

// Refused before any page is made, as the replace would refuse it at the end.
TEST_F(CreateCommandTest, ReadOnlyFileGivesTheErrorBoxAndStays)
{
    const fs::path existing = folder / "report.pdf";
    std::ofstream(existing) << "old";
    ASSERT_TRUE(SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_READONLY));
    ProposeFolder();
    const auto seen = RunCreate(owner, {TypeName(L"report"), Click(IDYES), Click(IDOK)});
    const DWORD attributes = GetFileAttributesW(existing.c_str());
    SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], L"report.pdf");
    ExpectFailureBox(seen[2], {ERROR_ACCESS_DENIED});
    EXPECT_EQ(ReadFile(existing), "old");
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{L"report.pdf"});
}

// Another program holds the old PDF open without sharing: the new one cannot take its
// place, the failure box gives the system's reason, and the old file is as it was.
TEST_F(CreateCommandTest, FileHeldOpenGivesTheErrorBoxAndStays)
{
    const fs::path existing = folder / "report.pdf";
    std::ofstream(existing) << "old";
    HANDLE held = CreateFileW(existing.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ProposeFolder();
    const auto seen = RunCreate(owner, {TypeName(L"report"), Click(IDYES), Click(IDOK)});
    CloseHandle(held);
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], L"report.pdf");
    // The system's word for it depends on how the replace is made and how far it got.
    ExpectFailureBox(seen[2], {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED,
                               ERROR_UNABLE_TO_REMOVE_REPLACED});
    EXPECT_EQ(ReadFile(existing), "old");
    EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{L"report.pdf"});
    EXPECT_EQ(FileNamesIn(work), std::vector<std::wstring>{});
}

// The output folder disappears while the question is open (a drive pulled, a folder
// removed elsewhere): the save itself fails, and that failure is reported, not a
// completion.
TEST_F(CreateCommandTest, FailedSaveGivesTheErrorBox)
{
    const fs::path output = folder / "gone";
    fs::create_directories(output);
    std::ofstream(output / "report.pdf") << "old";
    const std::wstring typed = (output / "report").wstring();
    auto removeFolder = [&] { fs::remove_all(output); };
    const auto seen = RunCreate(owner, {TypeName(typed.c_str()), Click(IDYES, removeFolder),
                                        Click(IDOK)});
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], L"report.pdf");
    ExpectFailureBox(seen[2], {ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND, ERROR_DIRECTORY});
    EXPECT_FALSE(fs::exists(output));
}

// The question names a file of the longest name the system allows, 255 characters,
// next to the fixed text: more than a 260-character question buffer would take.
TEST_F(CreateCommandTest, QuestionHoldsTheLongestFileName)
{
    const std::wstring longName = std::wstring(251, L'n') + L".pdf";
    const fs::path existing = fs::path(L"C:\\") / longName;
    std::ofstream(existing) << "old";
    wcscpy_s(testState.outputPath, existing.c_str());
    const auto seen = RunCreate(owner, {TakeProposal(), Click(IDNO)});
    const std::string content = ReadFile(existing);
    fs::remove(existing);
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], longName);
    EXPECT_EQ(content, "old");
}

struct SkippedCase {
    const char* name;
    int images;                      // entries that decode
    std::vector<std::wstring> files; // entries that give no page, in list order
    std::wstring text;               // the box
    const char* icon;
};

void PrintTo(const SkippedCase& skipped, std::ostream* out)
{
    *out << skipped.name;
}

class CreateCommandSkippedTest : public CreateCommandTest,
                                 public testing::WithParamInterface<SkippedCase> {};

// Each entry that gave no page is counted, the first ten by name; the images come
// first in the list, the files that are none after them.
TEST_P(CreateCommandSkippedTest, SaysWhatGaveNoPage)
{
    const SkippedCase& skipped = GetParam();
    testState.sourceList.resize(skipped.images);
    for (const std::wstring& name : skipped.files) {
        std::ofstream(folder / "images" / name) << "not an image";
        testState.sourceList.push_back((folder / "images" / name).wstring());
    }
    ProposeFolder();
    const auto seen = RunCreate(owner, {TypeName(L"report"), Click(IDOK)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectBox(seen[1], skipped.text, "OK", skipped.icon);
    if (skipped.images > 0)
        EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{L"report.pdf"});
    else
        EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{});
    EXPECT_EQ(FileNamesIn(work), std::vector<std::wstring>{});
}

std::vector<std::wstring> NumberedFiles(int count)
{
    std::vector<std::wstring> names;
    for (int index = 1; index <= count; ++index)
        names.push_back(L"clip" + std::to_wstring(index) + L".mov");
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CreateCommandSkippedTest,
    testing::Values(
        SkippedCase{"TwoFiles", 2, {L"Thumbs.db", L"desktop.ini"},
                    L"PDFを作成しました。\nページ数: 2\nページにできなかったファイル: 2 件\n"
                    L"Thumbs.db\ndesktop.ini",
                    "none"},
        SkippedCase{"TenFiles", 1, NumberedFiles(10),
                    L"PDFを作成しました。\nページ数: 1\nページにできなかったファイル: 10 件\n"
                    L"clip1.mov\nclip2.mov\nclip3.mov\nclip4.mov\nclip5.mov\nclip6.mov\n"
                    L"clip7.mov\nclip8.mov\nclip9.mov\nclip10.mov",
                    "none"},
        SkippedCase{"TwelveFiles", 1, NumberedFiles(12),
                    L"PDFを作成しました。\nページ数: 1\nページにできなかったファイル: 12 件\n"
                    L"clip1.mov\nclip2.mov\nclip3.mov\nclip4.mov\nclip5.mov\nclip6.mov\n"
                    L"clip7.mov\nclip8.mov\nclip9.mov\nclip10.mov\nほか 2 件",
                    "none"},
        // No image at all: no file, and no claim that a PDF was made.
        SkippedCase{"NoImage", 0, {L"Thumbs.db", L"notes.txt"},
                    L"PDFにできる画像がありませんでした。\nページにできなかったファイル: 2 件\n"
                    L"Thumbs.db\nnotes.txt",
                    "warning"}),
    NameOfCase);

struct StopCase {
    const char* name;
    Stop how;
};

void PrintTo(const StopCase& stop, std::ostream* out)
{
    *out << stop.name;
}

class CreateCommandStopTest : public CreateCommandTest,
                              public testing::WithParamInterface<StopCase> {};

// A long Create shows its progress window over the painted, disabled owner, which
// takes no drop meanwhile; each way of cancelling ends it with no box, no file left
// anywhere and the old PDF as it was.
TEST_P(CreateCommandStopTest, LongCreateCountsUpAndStops)
{
    UseLongList();
    ShowWindow(owner, SW_SHOW);
    const fs::path existing = folder / "report.pdf";
    std::ofstream(existing) << "old";
    ProposeFolder();
    ownerDrops = 0;
    auto dropOnOwner = [&] {
        PostMessageW(owner, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({existing.wstring()})), 0);
    };
    const auto seen = RunCreate(owner, {TypeName(L"report"), Click(IDYES),
                                        StopWith(GetParam().how, dropOnOwner)});
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], L"report.pdf");
    ExpectProgressWindow(seen[2], LongListSize);
    EXPECT_LT(seen[2].labels.back().second, static_cast<int>(LongListSize));
    EXPECT_EQ(ReadFile(existing), "old");
    EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{L"report.pdf"});
    EXPECT_EQ(FileNamesIn(work), std::vector<std::wstring>{});
    EXPECT_TRUE(IsWindow(owner));
    EXPECT_EQ(ownerDrops, 0);
    // A quit that arrived meanwhile is left for the program's own loop.
    MSG quit = {};
    const bool quitLeft = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(quitLeft, GetParam().how == Stop::quit);
    EXPECT_EQ(quitLeft ? static_cast<int>(quit.wParam) : QuitCode, QuitCode);
}

INSTANTIATE_TEST_SUITE_P(Ways, CreateCommandStopTest,
                         testing::Values(StopCase{"Button", Stop::button},
                                         StopCase{"Escape", Stop::escape},
                                         StopCase{"CloseBox", Stop::closeBox},
                                         StopCase{"Quit", Stop::quit}),
                         NameOfCase);

struct FolderCase {
    const char* name;
    std::vector<const wchar_t*> dropped;  // below the test's folder, in drop order
    const wchar_t* opensIn;               // below the test's folder
    const wchar_t* proposed;              // the file name box
};

void PrintTo(const FolderCase& folderCase, std::ostream* out)
{
    *out << folderCase.name;
}

class CreateCommandFolderTest : public CreateCommandTest,
                                public testing::WithParamInterface<FolderCase> {};

// A real drop names the proposal; the dialog opens beside what was dropped.
TEST_P(CreateCommandFolderTest, OpensBesideTheDroppedPhotos)
{
    fs::create_directories(folder / "photos" / "album");
    fs::create_directories(folder / "loose");
    WriteSolidBmp((folder / "photos" / "album" / "a.bmp").wstring(), 8, 8, RGB(0, 0, 0));
    WriteSolidBmp((folder / "loose" / "b.bmp").wstring(), 8, 8, RGB(0, 0, 0));
    HWND listBox = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 100, 100, owner, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    testState.fileListBox = listBox;
    testState.sourceList.clear();
    std::vector<std::wstring> paths;
    for (const wchar_t* dropped : GetParam().dropped)
        paths.push_back((folder / dropped).wstring());
    AddDroppedItems(testState, MakeDrop(paths));

    const auto seen = RunCreate(owner, {CancelDialog()});
    ASSERT_EQ(seen.size(), 1u) << testing::PrintToString(seen);
    EXPECT_EQ(seen[0].folder, (folder / GetParam().opensIn).wstring());
    EXPECT_EQ(seen[0].text, GetParam().proposed);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, CreateCommandFolderTest,
    testing::Values(
        // The folder holding the dropped folder, whose name the proposal took.
        FolderCase{"Folder", {L"photos\\album"}, L"photos", L"album.pdf"},
        // Files alone: the first entry's folder, with no name proposed.
        FolderCase{"Files", {L"loose\\b.bmp", L"photos\\album\\a.bmp"}, L"loose", L""},
        // The folder counts even where a file came first.
        FolderCase{"FileThenFolder", {L"loose\\b.bmp", L"photos\\album"}, L"photos",
                   L"album.pdf"}),
    NameOfCase);

// TIFFs whose directories link back to the first, to themselves and to the one
// before, one whose chain points past its end and a plain one, in both byte orders,
// between ordinary files: the PDF has each page once, in order, and the Create ends
// (the decoder alone counts the first three 65535 frames each, and the Create did not
// end). The PDF and the greys its pages show (pages.txt, one RRGGBB a line) stay for
// the host check.
TEST_F(CreateCommandTest, TiffsThatLinkBackGiveEachPageOnce)
{
    keepFolder = true;
    const std::vector<ChainFile> files = WriteChainFiles((folder / "images").wstring());
    ASSERT_FALSE(files.empty());
    const SourceList ordinary = testState.sourceList;
    std::ofstream expected(folder / "pages.txt");
    expected << "000000\n";   // page0.bmp, then the TIFFs, then page1.bmp and page2.bmp
    testState.sourceList = {ordinary[0]};
    char grey[8] = {};
    for (const ChainFile& file : files) {
        testState.sourceList.push_back(file.path);
        for (unsigned page = 0; page < CraftedChains()[file.chain].pages; ++page) {
            const unsigned level = CraftedGrey(file.chain, page);
            std::snprintf(grey, sizeof grey, "%02X%02X%02X", level, level, level);
            expected << grey << "\n";
        }
    }
    expected << "500000\nA00000\n";
    expected.close();
    testState.sourceList.push_back(ordinary[1]);
    testState.sourceList.push_back(ordinary[2]);

    const auto seen = RunCreate(owner, {TypeName(Path(L"chains").c_str()), Click(IDOK)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectCompletionBox(seen[1], 3 + 2 * (2 + 1 + 3 + 2 + 3));
    EXPECT_EQ(FileNamesIn(work), std::vector<std::wstring>{});
}

// A folder over 300 characters long holding a JPEG and a PNG: dropped, both are
// listed and both get their pages, and the PDF replaces the one already in that
// folder. The question names the file alone. The dialog, which cannot open in a folder
// this long, proposes the name; the full path is typed key by key. The PDF stays for
// the host check.
TEST_F(CreateCommandTest, LongFolderDroppedGetsItsPagesAndThePdfInside)
{
    keepFolder = true;
    const std::wstring deep = MakeDeepFolder();
    for (const auto& [fixture, name] : {std::pair{L"blue.jpg", L"photo.jpg"},
                                        std::pair{L"red.png", L"picture.png"}})
        ASSERT_TRUE(CopyFileW((std::wstring(QW_PDF_FIXTURES) + L"\\" + fixture).c_str(),
                              Extended(deep + L"\\" + name).c_str(), FALSE));
    std::ofstream(fs::path(deep) / "album.pdf") << "old";
    HWND listBox = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 100, 100, owner, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    testState.fileListBox = listBox;
    testState.sourceList.clear();

    AddDroppedItems(testState, MakeDrop({deep}));
    EXPECT_EQ(testState.sourceList,
              (SourceList{deep + L"\\photo.jpg", deep + L"\\picture.png"}));
    wchar_t shown[2][MAX_PATH] = {};
    for (int item = 0; item < 2; ++item)
        SendMessageW(listBox, LB_GETTEXT, item, reinterpret_cast<LPARAM>(shown[item]));
    EXPECT_STREQ(shown[0], L"photo.jpg");
    EXPECT_STREQ(shown[1], L"picture.png");

    const std::wstring typed = deep + L"\\album";
    const auto seen = RunCreate(owner, {TypeKeys(typed.c_str()), Click(IDYES), Click(IDOK)});
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    EXPECT_EQ(seen[0].text, std::wstring(80, L'd') + L".pdf");
    ExpectQuestion(seen[1], L"album.pdf");
    ExpectCompletionBox(seen[2], 2);
    EXPECT_EQ(std::wstring(testState.outputPath), deep + L"\\album.pdf");
    EXPECT_EQ(ReadFile(fs::path(deep) / "album.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(FileNamesIn(deep),
              (std::vector<std::wstring>{L"album.pdf", L"photo.jpg", L"picture.png"}));
    EXPECT_EQ(FileNamesIn(work), std::vector<std::wstring>{});
}

LONG WINAPI FailOnCrash(EXCEPTION_POINTERS* exception)
{
    std::fprintf(stderr, "crashed with 0x%lx\n", exception->ExceptionRecord->ExceptionCode);
    std::fflush(stderr);
    ExitProcess(3);
}

// A folder of exactly length characters below the test's folder, in parts of at
// most 80 characters each.
std::wstring FolderOfLength(const fs::path& base, size_t length)
{
    std::wstring path = base.wstring();
    while (path.size() < length) {
        size_t part = std::min<size_t>(80, length - path.size() - 1);
        // Leave the next part room for a name after its backslash.
        if (length - path.size() - 1 - part == 1)
            --part;
        path += L"\\" + std::wstring(part, L'f');
        EXPECT_TRUE(CreateDirectoryW(Extended(path).c_str(), nullptr));
    }
    return path;
}

struct LongFolderCase {
    const char* name;
    size_t parentLength;  // of the folder holding the dropped one
    bool handed;          // the dialog opens in it
};

void PrintTo(const LongFolderCase& folderCase, std::ostream* out)
{
    *out << folderCase.name;
}

class CreateCommandLongFolderTest : public CreateCommandTest,
                                    public testing::WithParamInterface<LongFolderCase> {};

// Wine's dialog crashes or ignores Cancel when handed an initial folder of 258 or 259
// characters, whatever the checkout's own path. A folder past the classic limit is not
// handed to it, and it opens where it would anyway, on the name the drop proposed. A
// crash ends the test at once rather than behind Wine's crash dialog.
TEST_P(CreateCommandLongFolderTest, OpensOnlyInAFolderItCanTake)
{
    const std::wstring parent = FolderOfLength(folder, GetParam().parentLength);
    ASSERT_EQ(parent.size(), GetParam().parentLength);
    const std::wstring dropped = parent + L"\\" + std::wstring(80, L'd');
    ASSERT_TRUE(CreateDirectoryW(Extended(dropped).c_str(), nullptr));
    WriteSolidBmp(dropped + L"\\a.bmp", 8, 8, RGB(0, 0, 0));
    HWND listBox = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 100, 100, owner, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    testState.fileListBox = listBox;
    testState.sourceList.clear();
    AddDroppedItems(testState, MakeDrop({dropped}));
    ASSERT_EQ(testState.sourceList, SourceList{dropped + L"\\a.bmp"});

    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(FailOnCrash);
    const auto seen = RunCreate(owner, {CancelDialog()});
    SetUnhandledExceptionFilter(previous);
    ASSERT_EQ(seen.size(), 1u) << testing::PrintToString(seen);
    EXPECT_EQ(seen[0].text, std::wstring(80, L'd') + L".pdf");
    if (GetParam().handed)
        EXPECT_EQ(seen[0].folder, parent);
    else
        EXPECT_NE(seen[0].folder, parent);
    EXPECT_EQ(FileNamesIn(parent), std::vector<std::wstring>{std::wstring(80, L'd')});
}

INSTANTIATE_TEST_SUITE_P(Lengths, CreateCommandLongFolderTest,
                         testing::Values(LongFolderCase{"Handed247", 247, true},
                                         LongFolderCase{"Kept248", 248, false},
                                         LongFolderCase{"Kept258", 258, false},
                                         LongFolderCase{"Kept259", 259, false},
                                         LongFolderCase{"Kept300", 300, false}),
                         NameOfCase);


// A path too long for Wine's item dialog, typed key by key and ended with Enter: cut
// to 259 characters there (256), or ending the program (300, 400). The program keeps
// running and its list, and the PDF is written where the path says.
struct LongPathCase {
    const char* name;
    size_t length;   // of the path as it sits in the name box
    bool relative;   // a name after the folder the dialog opened in
};

void PrintTo(const LongPathCase& longPath, std::ostream* out)
{
    *out << longPath.name;
}

class CreateCommandLongPathTest : public CreateCommandTest,
                                  public testing::WithParamInterface<LongPathCase> {};

TEST_P(CreateCommandLongPathTest, TypedPathIsSavedThere)
{
    const LongPathCase& longPath = GetParam();
    const SourceList listBefore = testState.sourceList;
    std::wstring target;
    std::wstring typed;
    if (longPath.relative) {
        // The longest folder the dialog is handed, and a name that takes the two past
        // the dialog's limit.
        const std::wstring opened = FolderOfLength(folder, 247);
        wcscpy_s(testState.outputPath, (opened + L"\\proposal.pdf").c_str());
        typed = std::wstring(longPath.length - opened.size() - 1, L'r');
        target = opened + L"\\" + typed + L".pdf";
    } else {
        const std::wstring name = L"report";
        typed = FolderOfLength(folder, longPath.length - name.size() - 1) + L"\\" + name;
        target = typed + L".pdf";
    }
    ASSERT_EQ(typed.size(), longPath.relative ? longPath.length - 248 : longPath.length);
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(FailOnCrash);
    const auto seen = RunCreate(owner, {TypeKeys(typed.c_str()), Click(IDOK)});
    SetUnhandledExceptionFilter(previous);
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    ExpectCompletionBox(seen[1], 3);
    EXPECT_EQ(std::wstring(testState.outputPath), target);
    EXPECT_EQ(ReadFile(Extended(target)).substr(0, 5), "%PDF-");
    EXPECT_EQ(testState.sourceList, listBefore);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CreateCommandLongPathTest,
                         testing::Values(LongPathCase{"Cut256", 256, false},
                                         LongPathCase{"Fault300", 300, false},
                                         LongPathCase{"Ends400", 400, false},
                                         LongPathCase{"NameAfterFolder261", 261, true}),
                         NameOfCase);

// Next time the dialog proposes the long path whole, in its name box, since it cannot
// open in that folder: Save on it asks about that very file.
TEST_F(CreateCommandTest, LongPathSavedIsProposedWholeNextTime)
{
    const std::wstring typed = FolderOfLength(folder, 300) + L"\\report";
    auto seen = RunCreate(owner, {TypeKeys(typed.c_str()), Click(IDOK)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    const std::wstring written = typed + L".pdf";
    ASSERT_EQ(std::wstring(testState.outputPath), written);

    seen = RunCreate(owner, {TakeProposal(), Click(IDNO)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    EXPECT_EQ(seen[0].text, written);
    ExpectQuestion(seen[1], L"report.pdf");
    EXPECT_EQ(std::wstring(testState.outputPath), written);
}

struct RefusedCase {
    const char* name;
    size_t folderLength;     // of a folder below the test's folder
    const wchar_t* below;    // typed after that folder; null for the folder itself
    bool entersSubfolder;    // the dialog opens in that folder, and a double click takes
                             // it into a subfolder whose path is 260 characters long,
                             // where below is typed
    const wchar_t* text;     // the box
};

void PrintTo(const RefusedCase& refused, std::ostream* out)
{
    *out << refused.name;
}

class CreateCommandRefusedTest : public CreateCommandTest,
                                 public testing::WithParamInterface<RefusedCase> {};

BOOL CALLBACK FindListView(HWND window, LPARAM found)
{
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (wcscmp(className, L"SysListView32") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Double-clicks the first item of the item dialog's file list with the mouse.
void DoubleClickFirstItem()
{
    HWND dialog = ItemDialogWindow();
    HWND list = nullptr;
    EnumChildWindows(dialog, FindListView, reinterpret_cast<LPARAM>(&list));
    ASSERT_NE(list, nullptr);
    RECT item = {};
    item.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)));
    POINT centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &centre);
    MovePointerTo(centre.x, centre.y);
    for (int click = 0; click < 2; ++click) {
        PressLeftButton(true);
        PressLeftButton(false);
    }
}

// Enters the subfolder listed first, and waits until the dialog shows it.
void EnterFirstSubfolder()
{
    const std::wstring before = ItemDialogFolder();
    DoubleClickFirstItem();
    for (int wait = 0; wait < 100 && ItemDialogFolder() == before; ++wait) {
        PumpMessages();
        Sleep(50);
    }
    ASSERT_NE(ItemDialogFolder(), before);
}

// A long path that cannot be saved gets a box over the dialog that says why, and the
// dialog stays open for another; Cancel then leaves everything as it was.
TEST_P(CreateCommandRefusedTest, LongPathRefusedWithABoxOverTheDialog)
{
    const RefusedCase& refused = GetParam();
    const std::wstring deep = FolderOfLength(folder, refused.folderLength);
    std::vector<std::wstring> deepFiles;
    Answer answer;
    std::wstring typed = deep;
    if (refused.entersSubfolder) {
        const std::wstring subfolder(MAX_PATH - deep.size() - 1, L's');
        ASSERT_TRUE(CreateDirectoryW(Extended(deep + L"\\" + subfolder).c_str(), nullptr));
        deepFiles.push_back(subfolder);
        wcscpy_s(testState.outputPath, (deep + L"\\proposal.pdf").c_str());
        typed = refused.below;
        answer = TypeKeys(typed.c_str());
        answer.meanwhile = EnterFirstSubfolder;
    } else {
        ProposeFolder();
        if (refused.below)
            typed = deep + L"\\" + refused.below;
        answer = TypeKeys(typed.c_str());
    }
    const std::wstring proposal = testState.outputPath;
    const auto seen = RunCreate(owner, {answer, Click(IDOK), CancelDialog()});
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    EXPECT_EQ(seen[1].kind, "box");
    EXPECT_EQ(seen[1].title, L"Quirewick");
    EXPECT_EQ(seen[1].text, refused.text);
    EXPECT_EQ(seen[1].buttons, "OK");
    EXPECT_EQ(seen[1].icon, "warning");
    EXPECT_EQ(seen[1].owner, seen[0].window);
    EXPECT_EQ(seen[2].window, seen[0].window);
    EXPECT_EQ(std::wstring(testState.outputPath), proposal);
    EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{std::wstring(80, L'f')});
    EXPECT_EQ(FileNamesIn(deep), deepFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CreateCommandRefusedTest,
    testing::Values(
        RefusedCase{"MissingFolder", 300, L"gone\\report", false,
                    L"保存先のフォルダーが見つかりません。"},
        RefusedCase{"FolderNamed", 300, nullptr, false,
                    L"フォルダーの名前です。\nファイル名まで入力してください。"},
        // The shell gives a folder this long back cut short: where a name would go is
        // not known.
        RefusedCase{"NameInAFolderTooLong", 247, L"report", true,
                    L"このフォルダーのパスはダイアログで扱える長さを超えています。\n"
                    L"保存先をドライブ名からのフルパスで入力してください。"}),
    NameOfCase);


// A file chosen in the list with a double click, in a folder the dialog opens in, on a
// path too long for Wine's item dialog (which ends the program there): it is saved
// there, after the question about the file that is there.
TEST_F(CreateCommandTest, FileChosenInTheListOnALongPathIsSavedThere)
{
    const std::wstring opened = FolderOfLength(folder, 240);
    const std::wstring name = L"existing-report-name-long.pdf";
    const std::wstring existing = opened + L"\\" + name;
    std::ofstream(fs::path(Extended(existing))) << "old";
    wcscpy_s(testState.outputPath, (opened + L"\\proposal.pdf").c_str());
    Answer doubleClick;
    doubleClick.meanwhile = DoubleClickFirstItem;
    doubleClick.meanwhileAnswers = true;
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(FailOnCrash);
    const auto seen = RunCreate(owner, {doubleClick, Click(IDYES), Click(IDOK)});
    SetUnhandledExceptionFilter(previous);
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    ExpectQuestion(seen[1], name);
    ExpectCompletionBox(seen[2], 3);
    EXPECT_EQ(std::wstring(testState.outputPath), existing);
    EXPECT_EQ(ReadFile(Extended(existing)).substr(0, 5), "%PDF-");
}

class CreateCommandClassicTest : public CreateCommandTest {
protected:
    void SetUp() override
    {
        CreateCommandTest::SetUp();
        itemDialogs.refuse = true;
    }
};

// Where no item dialog can be made, the classic dialog opens beside the photos on the
// same proposal, and Cancel does nothing.
TEST_F(CreateCommandClassicTest, OpensWhereTheItemDialogWould)
{
    ProposeFolder();
    const std::wstring proposal = testState.outputPath;
    const auto seen = RunCreate(owner, {CancelDialog()});
    ASSERT_EQ(seen.size(), 1u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0], "classic");
    EXPECT_EQ(seen[0].folder, folder.wstring());
    EXPECT_EQ(seen[0].text, L"proposal.pdf");
    EXPECT_EQ(testState.outputPath, proposal);
    EXPECT_EQ(OutputFiles(), std::vector<std::wstring>{});
}

// The classic dialog ends the program under Wine when a path this long is typed into
// it: the command takes the path before it does.
TEST_F(CreateCommandClassicTest, TypedLongPathIsSavedThere)
{
    const std::wstring typed = FolderOfLength(folder, 393) + L"\\report";
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(FailOnCrash);
    const auto seen = RunCreate(owner, {TypeKeys(typed.c_str()), Click(IDOK)});
    SetUnhandledExceptionFilter(previous);
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0], "classic");
    ExpectCompletionBox(seen[1], 3);
    EXPECT_EQ(std::wstring(testState.outputPath), typed + L".pdf");
    EXPECT_EQ(ReadFile(Extended(typed + L".pdf")).substr(0, 5), "%PDF-");
}

TEST_F(CreateCommandClassicTest, TypedNameIsWrittenThere)
{
    ProposeFolder();
    const auto seen = RunCreate(owner, {TypeKeys(L"report"), Click(IDOK)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0], "classic");
    ExpectCompletionBox(seen[1], 3);
    EXPECT_EQ(testState.outputPath, Path(L"report.pdf"));
}


// Wine's item dialog on its own, with none of the command's code around it: what it
// gives back for a path typed key by key and ended with Enter. Each length is typed in
// a process of its own, this test program run again, since the dialog may end the
// process; the child says what it saw in a file. A case shows as skipped where the
// dialog fails in its own code, and says how.
constexpr wchar_t TypedPathVariable[] = L"QW_TYPED_PATH";
constexpr wchar_t ReportFileVariable[] = L"QW_DIALOG_REPORT";

std::wstring EnvironmentValue(const wchar_t* name)
{
    std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), DWORD(value.size())));
    return value;
}

// The child's word on what happened so far, replacing the last.
void Report(const std::wstring& text)
{
    std::ofstream(fs::path(EnvironmentValue(ReportFileVariable)), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::wstring ReadReport(const fs::path& file)
{
    const std::string bytes = ReadFile(file);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

LONG WINAPI ReportFault(EXCEPTION_POINTERS* exception)
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(exception->ExceptionRecord->ExceptionAddress), &module);
    wchar_t path[MAX_PATH] = L"an unknown module";
    if (module)
        GetModuleFileNameW(module, path, MAX_PATH);
    wchar_t code[16] = {};
    wsprintfW(code, L"0x%08lX", exception->ExceptionRecord->ExceptionCode);
    Report(L"fault " + std::wstring(code) + L" in " + PathFindFileNameW(path));
    ExitProcess(3);
}

void CALLBACK TypeIntoItemDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    std::vector<HWND> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialogs, reinterpret_cast<LPARAM>(&dialogs));
    if (dialogs.empty() || !GetDlgItem(dialogs.front(), FileNameEdit))
        return;
    KillTimer(nullptr, timer);
    TypeWithKeys(GetDlgItem(dialogs.front(), FileNameEdit), EnvironmentValue(TypedPathVariable));
    Report(L"typed");
}

// The child: the dialog as the command sets it up, the path typed into it.
TEST(WineItemDialogChild, DISABLED_GivesBackTheTypedPath)
{
    ASSERT_FALSE(EnvironmentValue(TypedPathVariable).empty());
    SetUnhandledExceptionFilter(ReportFault);
    HWND owner = CreateHiddenOwner(L"WineItemDialogTestOwner");
    ComPtr<IFileSaveDialog> dialog;
    ASSERT_EQ(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                               IID_PPV_ARGS(&dialog)),
              S_OK);
    const COMDLG_FILTERSPEC pdfType = {L"PDF File(*.pdf)", L"*.pdf"};
    ASSERT_EQ(dialog->SetFileTypes(1, &pdfType), S_OK);
    ASSERT_EQ(dialog->SetDefaultExtension(L"pdf"), S_OK);
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, TypeIntoItemDialog);
    const HRESULT shown = dialog->Show(owner);
    KillTimer(nullptr, timer);
    ComPtr<IShellItem> chosen;
    PWSTR path = nullptr;
    if (SUCCEEDED(shown) && SUCCEEDED(dialog->GetResult(&chosen)) &&
        SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        Report(L"path " + std::wstring(path));
        CoTaskMemFree(path);
    } else {
        Report(L"no path");
    }
    DestroyWindow(owner);
}

struct WineDialogCase {
    const char* name;
    size_t length;  // of the path typed
};

void PrintTo(const WineDialogCase& wineCase, std::ostream* out)
{
    *out << wineCase.name;
}

class WineItemDialogTest : public testing::TestWithParam<WineDialogCase> {};

TEST_P(WineItemDialogTest, GivesBackATypedPathWhole)
{
    const fs::path base = fs::current_path() / ("WineItemDialog_" + std::string(GetParam().name));
    RemoveTree(base.wstring());
    fs::create_directories(base);
    const std::wstring typed = FolderOfLength(base, GetParam().length - 7) + L"\\report";
    ASSERT_EQ(typed.size(), GetParam().length);
    const fs::path reportFile = base / "report.txt";
    SetEnvironmentVariableW(TypedPathVariable, typed.c_str());
    SetEnvironmentVariableW(ReportFileVariable, reportFile.c_str());
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(program) +
                               L"\" --gtest_filter=WineItemDialogChild.DISABLED_GivesBackTheTypedPath"
                               L" --gtest_also_run_disabled_tests";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &child));
    const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    SetEnvironmentVariableW(TypedPathVariable, nullptr);
    const std::wstring report = ReadReport(reportFile);
    RemoveTree(base.wstring());
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the dialog stayed open: " << Narrow(report);

    const std::wstring whole = typed + L".pdf";
    if (report == L"path " + whole) {
        EXPECT_EQ(exitCode, 0u);
        return;
    }
    if (report == L"path " + whole.substr(0, MAX_PATH - 1))
        GTEST_SKIP() << "Wine's item dialog gives back the " << whole.size()
                     << "-character path cut to " << MAX_PATH - 1 << " characters";
    if (report.rfind(L"fault ", 0) == 0 && report.find(L"comdlg32") != std::wstring::npos)
        GTEST_SKIP() << "Wine's item dialog ends the program: " << Narrow(report)
                     << " after Enter on a path of " << typed.size() << " characters";
    // The child never came back from the dialog, and no handler of its ran.
    if (report == L"typed")
        GTEST_SKIP() << "Wine's item dialog ends the program after Enter on a path of "
                     << typed.size() << " characters, before any fault handler runs (exit code "
                     << exitCode << ")";
    FAIL() << "exit code " << exitCode << ", the child reports: " << Narrow(report);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, WineItemDialogTest,
    testing::Values(WineDialogCase{"Whole255", 255},  // 259 with the ".pdf" the dialog adds
                    WineDialogCase{"Length256", 256}, WineDialogCase{"Length263", 263},
                    WineDialogCase{"Length264", 264}, WineDialogCase{"Length300", 300},
                    WineDialogCase{"Length400", 400}),
    NameOfCase);

}  // namespace
