#include "app/create/create_command.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "app/create/outcome_text.h"
#include "app/create/progress_window.h"
#include "app/messages.h"
#include "imagelist/folder_walk.h"
#include "platform/long_path.h"
#include "pdf/assemble.h"

namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t PdfTypeName[] = L"PDF File(*.pdf)";
constexpr wchar_t PdfTypeSpec[] = L"*.pdf";
constexpr wchar_t PdfExtension[] = L".pdf";

// The longest folder handed to a save dialog: the classic limit, MAX_PATH less room
// for an 8.3 name. Wine's classic dialog ignores Cancel, or crashes, when handed one of
// 258 or 259 characters, and its item dialog gives a folder of 259 or more back cut
// short.
constexpr size_t FolderLimit = MAX_PATH - 12;
// The longest path Wine's dialogs keep whole, ".pdf" added: past it they cut the path
// to 259 characters, and a few characters more overrun a buffer of theirs and end the
// program. A longer path is taken past the dialog's own code.
constexpr size_t DialogPathLimit = MAX_PATH - 1 - (std::size(PdfExtension) - 1);

bool FitsTheDialog(const std::wstring& folder)
{
    return folder.size() < FolderLimit;
}

// Beside the photos: the folder holding the drop's first folder, which gave the
// proposal its name, or else the folder of the first entry; empty where it is too
// long for the dialog, which then opens where it would anyway.
std::wstring InitialFolder(const CreateJob& job)
{
    const SourceList& snapshot = job.sourceList;
    std::wstring folder;
    if (job.outputPath[0] != L'\0' && !job.droppedFolder.empty())
        folder = ParentFolder(job.droppedFolder);
    else if (!snapshot.empty())
        folder = ParentFolder(snapshot.front().path);
    return FitsTheDialog(folder) ? folder : std::wstring();
}

bool EndsWithPdf(const std::wstring& name)
{
    const size_t extensionLength = std::size(PdfExtension) - 1;
    return name.size() >= extensionLength &&
           _wcsicmp(name.c_str() + name.size() - extensionLength, PdfExtension) == 0;
}

// The file-system path of item; empty when it has none.
std::wstring FileSystemPathOf(IShellItem& item)
{
    PWSTR path = nullptr;
    if (FAILED(item.GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return {};
    std::wstring copy = path;
    CoTaskMemFree(path);
    return copy;
}

// A save dialog while it is open, whichever kind it is. typed is the name box's text
// as Save was pressed; takenPath the full path taken past the dialog's own code.
struct OpenDialog {
    HWND window = nullptr;
    IFileDialog* itemDialog = nullptr;  // null for the classic dialog
    std::wstring typed;
    std::wstring takenPath;
};

constexpr int NameBoxId = 0x480;  // edt1, in the item dialog as in the classic one
constexpr int NameComboId = 0x47c;  // cmb13, the classic dialog's name box

std::wstring NameBoxText(const OpenDialog& open)
{
    HWND box = GetDlgItem(open.window, NameComboId);
    if (!box || !IsWindowVisible(box))
        box = GetDlgItem(open.window, NameBoxId);
    std::wstring text(GetWindowTextLengthW(box) + 1, L'\0');
    text.resize(GetWindowTextW(box, text.data(), int(text.size())));
    return text;
}

std::wstring FolderShown(const OpenDialog& open)
{
    if (!open.itemDialog) {
        wchar_t folder[MAX_PATH] = {};
        SendMessageW(open.window, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        return folder;
    }
    ComPtr<IShellItem> folder;
    if (FAILED(open.itemDialog->GetFolder(&folder)))
        return {};
    return FileSystemPathOf(*folder.Get());
}

// The path as the dialog's own code puts it together, before it resolves "." and "..":
// a relative name after the folder shown, a name from the root on that folder's drive.
std::wstring PathAsTyped(const std::wstring& folder, const std::wstring& typed)
{
    if (!PathIsRelativeW(typed.c_str()))
        return typed[0] == L'\\' && typed[1] != L'\\' ? folder.substr(0, 2) + typed : typed;
    return JoinPath(folder, typed);
}

// Why a long path cannot be saved; null when it can, full then holding it.
const wchar_t* LongPathProblem(const std::wstring& folder, const std::wstring& typed,
                               std::wstring& full)
{
    // The shell gives a folder of MAX_PATH - 1 characters or more back cut short.
    if (PathIsRelativeW(typed.c_str()) && folder.size() >= MAX_PATH - 1)
        return FolderTooLongText;
    full = FullPath(PathAsTyped(folder, typed));
    if (full.empty())
        return PathTooLongText;
    if (IsFolder(full))
        return FolderNamedText;
    if (!IsFolder(ParentFolder(full)))
        return MissingFolderText;
    return nullptr;
}

bool TooLongForTheDialog(const std::wstring& folder, const std::wstring& typed)
{
    return !typed.empty() && PathAsTyped(folder, typed).size() > DialogPathLimit;
}

// Save on a path too long for the dialog's own code: the path is taken and the dialog
// ends, or a box over it says why not and it stays open. False for a path the dialog
// can take, which goes on to its own code.
bool TakeLongPath(OpenDialog& open)
{
    const std::wstring typed = NameBoxText(open);
    open.typed = typed;
    const std::wstring folder = FolderShown(open);
    if (!TooLongForTheDialog(folder, typed))
        return false;
    std::wstring full;
    if (const wchar_t* problem = LongPathProblem(folder, typed, full)) {
        MessageBoxW(open.window, problem, BoxTitle, MB_OK | MB_ICONWARNING);
        return true;
    }
    open.takenPath = full;
    if (open.itemDialog)
        open.itemDialog->Close(S_OK);
    else
        EndDialog(open.window, FALSE);
    return true;
}

// Sees each Save (the button, or Enter in the dialog) before the dialog does.
LRESULT CALLBACK SaveDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR, DWORD_PTR data)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && TakeLongPath(*reinterpret_cast<OpenDialog*>(data)))
            return 0;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, SaveDialogProc, 0);
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void WatchSaveButton(OpenDialog& open, HWND window)
{
    if (open.window)
        return;
    open.window = window;
    SetWindowSubclass(window, SaveDialogProc, 0, reinterpret_cast<DWORD_PTR>(&open));
}

// A file chosen in the item dialog's list by a double click or Enter goes to the
// dialog's own code as Save would, the name box holding its name: one whose path is
// too long for that code goes to the Save button instead.
bool FileChosenTooLong(const OpenDialog& open)
{
    ComPtr<IShellItem> selected;
    SFGAOF attributes = 0;
    if (FAILED(open.itemDialog->GetCurrentSelection(&selected)) ||
        FAILED(selected->GetAttributes(SFGAO_FOLDER, &attributes)) ||
        (attributes & SFGAO_FOLDER))
        return false;
    return TooLongForTheDialog(FolderShown(open), NameBoxText(open));
}

LRESULT CALLBACK FileListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                              UINT_PTR, DWORD_PTR data)
{
    const OpenDialog& open = *reinterpret_cast<const OpenDialog*>(data);
    switch (message) {
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
        if ((message == WM_LBUTTONDBLCLK || wParam == VK_RETURN) && FileChosenTooLong(open)) {
            SendMessageW(open.window, WM_COMMAND, IDOK, 0);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(list, FileListProc, 0);
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

BOOL CALLBACK WatchListView(HWND window, LPARAM open)
{
    wchar_t className[32] = {};
    GetClassNameW(window, className, int(std::size(className)));
    // Again on a list already watched only updates its data.
    if (wcscmp(className, WC_LISTVIEWW) == 0)
        SetWindowSubclass(window, FileListProc, 0, DWORD_PTR(open));
    return TRUE;
}

// The item dialog's events, for its window as it opens and the name box as it
// closes. It lives on the stack of the Show that it watches.
class SaveDialogEvents final : public IFileDialogEvents {
public:
    explicit SaveDialogEvents(OpenDialog& open) : open_(open) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id == __uuidof(IUnknown) || id == __uuidof(IFileDialogEvents)) {
            *object = static_cast<IFileDialogEvents*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Called as the dialog opens on its first folder, and on each after it.
    HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog* dialog) override
    {
        ComPtr<IOleWindow> window;
        HWND handle = nullptr;
        if (SUCCEEDED(dialog->QueryInterface(IID_PPV_ARGS(&window))) &&
            SUCCEEDED(window->GetWindow(&handle)) && handle)
            WatchSaveButton(open_, handle);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog*) override
    {
        open_.typed = NameBoxText(open_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    // A file is selected before it can be chosen in the list, in whichever list the
    // dialog shows now.
    HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override
    {
        if (open_.window)
            EnumChildWindows(open_.window, WatchListView, reinterpret_cast<LPARAM>(&open_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*,
                                               FDE_SHAREVIOLATION_RESPONSE*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*,
                                          FDE_OVERWRITE_RESPONSE*) override
    {
        return S_OK;
    }

private:
    OpenDialog& open_;
};

// Wine's item dialog adds ".pdf" to a name that ends in ".PDF" or another case of it;
// such a name is kept as typed.
void KeepTypedExtension(std::wstring& path, const std::wstring& typed)
{
    const std::wstring name = PathFindFileNameW(typed.c_str());
    const std::wstring added = name + PdfExtension;
    if (EndsWithPdf(name) && path.size() > added.size() &&
        path.compare(path.size() - added.size(), added.size(), added) == 0)
        path.resize(path.size() - (std::size(PdfExtension) - 1));
}

bool StoreOutputPath(const CreateJob& job, const std::wstring& path)
{
    if (path.empty() || path.size() >= job.outputPathSize)
        return false;
    wcscpy_s(job.outputPath, job.outputPathSize, path.c_str());
    return true;
}

// The proposal: a bare name in the folder beside the photos, a full path in its own
// folder; one whose folder is too long for the dialog stays whole in the name box.
void Propose(IFileDialog& dialog, const CreateJob& job)
{
    const wchar_t* name = PathFindFileNameW(job.outputPath);
    std::wstring folder = name == job.outputPath ? InitialFolder(job)
                                                   : ParentFolder(job.outputPath);
    if (!FitsTheDialog(folder)) {
        dialog.SetFileName(job.outputPath);
        return;
    }
    dialog.SetFileName(name);
    ComPtr<IShellItem> folderItem;
    if (!folder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&folderItem))))
        dialog.SetFolder(folderItem.Get());
}

// The overwrite question and the read-only refusal are the command's own, after the
// dialog; FOS_NOCHANGEDIR leaves the process's current folder where it was, so the user
// can still delete or unplug the folder chosen.
HRESULT SetUpItemDialog(IFileSaveDialog& dialog, const CreateJob& job)
{
    const COMDLG_FILTERSPEC pdfType = {PdfTypeName, PdfTypeSpec};
    HRESULT result = dialog.SetFileTypes(1, &pdfType);
    if (SUCCEEDED(result))
        result = dialog.SetDefaultExtension(PdfExtension + 1);
    FILEOPENDIALOGOPTIONS options = 0;
    if (SUCCEEDED(result))
        result = dialog.GetOptions(&options);
    if (SUCCEEDED(result))
        result = dialog.SetOptions((options | FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM) &
                                   ~(FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN));
    if (SUCCEEDED(result))
        Propose(dialog, job);
    return result;
}

// Shows dialog modal to owner. S_OK with the target in job.outputPath; the dialog's
// failure, or HRESULT_FROM_WIN32(ERROR_CANCELLED) when the user cancelled.
HRESULT ChooseWithItemDialog(IFileSaveDialog& dialog, HWND owner, const CreateJob& job)
{
    OpenDialog open;
    open.itemDialog = &dialog;
    SaveDialogEvents events(open);
    DWORD cookie = 0;
    const HRESULT advised = dialog.Advise(&events, &cookie);
    HRESULT result = dialog.Show(owner);
    if (SUCCEEDED(advised))
        dialog.Unadvise(cookie);
    if (!open.takenPath.empty())
        return StoreOutputPath(job, open.takenPath) ? S_OK : E_FAIL;
    ComPtr<IShellItem> chosen;
    if (SUCCEEDED(result))
        result = dialog.GetResult(&chosen);
    if (FAILED(result))
        return result;
    std::wstring path = FileSystemPathOf(*chosen.Get());
    KeepTypedExtension(path, open.typed);
    return StoreOutputPath(job, path) ? S_OK : E_FAIL;
}

// The classic dialog's hook sits in a child of the dialog; the Save button is the
// dialog's own.
UINT_PTR CALLBACK ClassicDialogHook(HWND child, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<OPENFILENAMEW*>(lParam);
        WatchSaveButton(*reinterpret_cast<OpenDialog*>(dialog->lCustData), GetParent(child));
    }
    return 0;
}

// Where there is no item dialog. OFN_NOCHANGEDIR as for the item dialog.
bool ChooseWithClassicDialog(HWND owner, const CreateJob& job)
{
    const std::wstring filter = std::wstring(PdfTypeName) + L'\0' + PdfTypeSpec + L'\0';
    std::wstring initialFolder;
    OpenDialog open;
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = job.outputPath;
    dialog.nMaxFile = DWORD(job.outputPathSize);
    dialog.Flags = OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_ENABLEHOOK;
    dialog.lpfnHook = ClassicDialogHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(&open);
    if (PathFindFileNameW(job.outputPath) == job.outputPath) {
        initialFolder = InitialFolder(job);
        dialog.lpstrInitialDir = initialFolder.c_str();
    }
    const bool chosen = GetSaveFileNameW(&dialog) != 0;
    if (!open.takenPath.empty())
        return StoreOutputPath(job, open.takenPath);
    return chosen;
}

// The classic dialog only where the item dialog cannot be made ready.
bool ChooseOutputPath(HWND owner, const CreateJob& job)
{
    ComPtr<IFileSaveDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog))) ||
        FAILED(SetUpItemDialog(*dialog.Get(), job)))
        return ChooseWithClassicDialog(owner, job);
    return SUCCEEDED(ChooseWithItemDialog(*dialog.Get(), owner, job));
}

// Every name that does not end in ".pdf", whatever its case, gets it: "report.txt"
// and "花見 2024.03.30" would otherwise be written as files no viewer opens. False
// when the longer path would not fit.
bool CompletePdfName(const CreateJob& job)
{
    if (EndsWithPdf(job.outputPath))
        return true;
    const size_t length = wcslen(job.outputPath);
    const size_t extensionLength = std::size(PdfExtension) - 1;
    const size_t capacity = job.outputPathSize;
    if (length + extensionLength >= capacity)
        return false;
    wcscpy_s(job.outputPath + length, capacity - length, PdfExtension);
    return true;
}

// The question names the file alone, whatever the length of its folder.
bool ConfirmOverwrite(HWND owner, const CreateJob& job)
{
    std::wstring question = OverwriteQuestion;
    question.replace(question.find(L"%s"), 2, PathFindFileNameW(job.outputPath));
    return MessageBoxW(owner, question.c_str(), BoxTitle, MB_YESNO | MB_ICONWARNING) != IDNO;
}

bool FileExists(const wchar_t* path)
{
    return GetFileAttributesW(ExtendedLengthPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ShowFailure(HWND owner, DWORD error)
{
    std::wstring text = FailureText;
    const std::wstring reason = DescribeError(error);
    if (!reason.empty())
        text += L"\n" + reason;
    MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK | MB_ICONERROR);
}

void ShowCompletion(HWND owner, const AssemblyResult& result)
{
    const std::wstring text = std::wstring(CompletionText) + L"\n" +
                              FormatCount(PageCountText, result.pageCount) +
                              CountAndNames(SkippedText, result.skipped);
    MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK);
}

// No file was written: no PDF is claimed.
void ShowNoImages(HWND owner, const AssemblyResult& result)
{
    const std::wstring text = NoImagesText + CountAndNames(SkippedText, result.skipped);
    MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK | MB_ICONWARNING);
}

// A cancelled Create ends without a word: the user asked for it.
void ShowOutcome(HWND owner, const AssemblyResult& result)
{
    switch (result.outcome) {
    case AssemblyOutcome::created:
        ShowCompletion(owner, result);
        break;
    case AssemblyOutcome::noImages:
        ShowNoImages(owner, result);
        break;
    case AssemblyOutcome::failed:
        ShowFailure(owner, result.error);
        break;
    case AssemblyOutcome::cancelled:
        break;
    }
}

}  // namespace

void RunCreateCommand(HWND owner, const CreateJob& job)
{
    if (ChooseOutputPath(owner, job))
        CreateAtOutputPath(owner, job);
}

// The old file stays until the assembly replaces it with a complete new one.
void CreateAtOutputPath(HWND owner, const CreateJob& job)
{
    if (!CompletePdfName(job)) {
        ShowFailure(owner, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    if (FileExists(job.outputPath) && !ConfirmOverwrite(owner, job))
        return;
    // Refused before any work, as the replace at the end of the work would refuse it.
    if (IsReadOnlyFile(job.outputPath)) {
        ShowFailure(owner, ERROR_ACCESS_DENIED);
        return;
    }
    // The worker reads only these copies: the record is the UI thread's.
    const SourceList snapshot = job.sourceList;
    const Settings settings = job.settings;
    const AssemblyResult result = RunAssemblyWithProgress(owner, snapshot, settings,
                                                          job.outputPath, job.workFolder);
    ShowOutcome(owner, result);
}
