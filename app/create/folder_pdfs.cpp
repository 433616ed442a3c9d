#include "app/create/folder_pdfs.h"

#include <shlwapi.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "app/create/outcome_text.h"
#include "app/create/progress_window.h"
#include "app/messages.h"
#include "pdf/folder_pdfs.h"
#include "pdf/folder_runs.h"
#include "platform/long_path.h"

namespace {

using Microsoft::WRL::ComPtr;

// The longest folder handed to the dialog, as Create hands its save dialog.
constexpr size_t FolderLimit = MAX_PATH - 12;

// The folder that holds the first entry's folder, where a tree of volumes lies; empty
// where it is too long for the dialog, which then opens where it would anyway.
std::wstring ProposedFolder(const SourceList& list)
{
    std::wstring folder = ParentFolder(list.front().path);
    const std::wstring parent = ParentFolder(folder);
    if (!parent.empty())
        folder = parent;
    return folder.size() < FolderLimit ? folder : std::wstring();
}

// Shows the folder picker modal to owner, opening on proposal. S_OK with the folder
// picked; the dialog's failure, or HRESULT_FROM_WIN32(ERROR_CANCELLED) when cancelled.
HRESULT PickFolder(HWND owner, const std::wstring& proposal, std::wstring& folder)
{
    ComPtr<IFileOpenDialog> dialog;
    HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&dialog));
    FILEOPENDIALOGOPTIONS options = 0;
    if (SUCCEEDED(result))
        result = dialog->GetOptions(&options);
    // FOS_NOCHANGEDIR leaves the process's current folder where it was.
    if (SUCCEEDED(result))
        result = dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                    FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    ComPtr<IShellItem> start;
    if (SUCCEEDED(result) && !proposal.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(proposal.c_str(), nullptr, IID_PPV_ARGS(&start))))
        dialog->SetFolder(start.Get());
    if (SUCCEEDED(result))
        result = dialog->Show(owner);
    ComPtr<IShellItem> chosen;
    if (SUCCEEDED(result))
        result = dialog->GetResult(&chosen);
    PWSTR path = nullptr;
    if (SUCCEEDED(result))
        result = chosen->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (FAILED(result))
        return result;
    folder = path;
    CoTaskMemFree(path);
    return S_OK;
}

// A PDF for each run of list, in folder.
std::vector<FolderPdf> PlanPdfs(const SourceList& list, const std::wstring& folder)
{
    const std::vector<FolderRun> runs = SplitIntoFolderRuns(list);
    const std::vector<std::wstring> names = FolderPdfNames(runs);
    std::vector<FolderPdf> pdfs;
    for (size_t index = 0; index < runs.size(); ++index)
        pdfs.push_back({runs[index].first, runs[index].count, JoinPath(folder, names[index])});
    return pdfs;
}

bool SomethingAt(const std::wstring& path)
{
    return GetFileAttributesW(ExtendedLengthPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> ExistingPaths(const std::vector<FolderPdf>& pdfs)
{
    std::vector<std::wstring> paths;
    for (const FolderPdf& pdf : pdfs) {
        if (SomethingAt(pdf.path))
            paths.push_back(pdf.path);
    }
    return paths;
}

// The one question for the PDFs there already: IDYES overwrites them all, IDNO leaves
// them out, IDCANCEL stops before anything is written.
int AskAboutExisting(HWND owner, const std::vector<std::wstring>& paths)
{
    // CountAndNames starts with a line break, which the box's first line does without.
    const std::wstring text = CountAndNames(ExistingPdfsQuestion, paths).substr(1) + L"\n\n" +
                              ExistingPdfsChoices;
    return MessageBoxW(owner, text.c_str(), BoxTitle, MB_YESNOCANCEL | MB_ICONWARNING);
}

// pattern with its %s replaced by the file name of path, whatever its length.
std::wstring NamedText(const wchar_t* pattern, const std::wstring& path)
{
    std::wstring text = pattern;
    text.replace(text.find(L"%s"), 2, PathFindFileNameW(path.c_str()));
    return text;
}

// A PDF to be replaced that Windows will not replace, refused before any work as
// Create refuses it; true when there is none.
bool AllReplaceable(HWND owner, const std::vector<FolderPdf>& pdfs)
{
    for (const FolderPdf& pdf : pdfs) {
        if (IsReadOnlyFile(pdf.path)) {
            const std::wstring text = NamedText(FolderPdfsFailedText, pdf.path) + L"\n" +
                                      DescribeError(ERROR_ACCESS_DENIED);
            MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

// Writes pdfs on a worker behind the progress window, which names the PDF being
// written; here when no worker can be had.
FolderPdfsResult WriteWithProgress(HWND owner, const SourceList& list,
                                   const std::vector<FolderPdf>& pdfs, const Settings& settings,
                                   const std::wstring& workFolder)
{
    size_t total = 0;
    for (const FolderPdf& pdf : pdfs)
        total += pdf.count;
    FolderPdfsResult result;
    const NamedProgressWork work = [&](const std::atomic<bool>& stop,
                                       const std::function<void(size_t)>& progress,
                                       const std::function<void(const std::wstring&)>& name) {
        // The PDFs are made on threads of their own, which join COM as they need it.
        FolderPdfsControl control;
        control.stop = &stop;
        size_t named = pdfs.size();
        control.progress = [&](size_t pdf, size_t done, size_t) {
            if (pdf != named) {
                named = pdf;
                name(PathFindFileNameW(pdfs[pdf].path.c_str()));
            }
            progress(done);
        };
        result = AssembleFolderPdfs(list, pdfs, settings, workFolder.c_str(), control);
    };
    if (!RunWithNamedProgress(owner, FolderPdfsCreatingText, total, work))
        return AssembleFolderPdfs(list, pdfs, settings, workFolder.c_str());
    return result;
}

// What came of the PDFs: how many were written, their pages in all, the PDFs left out
// and the files that gave no page. A cancel that wrote nothing ends without a word, as
// Create's does.
void ShowOutcome(HWND owner, const FolderPdfsResult& result, const std::vector<FolderPdf>& pdfs,
                 const std::vector<std::wstring>& leftOut)
{
    const bool cancelled = result.outcome == AssemblyOutcome::cancelled;
    if (cancelled && result.written == 0)
        return;
    const std::wstring skippedFiles = CountAndNames(SkippedText, result.skipped);
    if (result.outcome == AssemblyOutcome::created && result.written == 0 && leftOut.empty()) {
        const std::wstring text = NoImagesText + skippedFiles;
        MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    std::wstring text = FolderPdfsDoneText;
    UINT icon = 0;
    if (cancelled) {
        text = FolderPdfsCancelledText;
    } else if (result.outcome == AssemblyOutcome::failed) {
        text = NamedText(FolderPdfsFailedText, pdfs[result.failedIndex].path);
        const std::wstring reason = DescribeError(result.error);
        if (!reason.empty())
            text += L"\n" + reason;
        icon = MB_ICONERROR;
    }
    text += L"\n" + FormatCount(FolderPdfsCountText, result.written) + L"\n" +
            FormatCount(PageCountText, size_t(result.pageCount)) +
            CountAndNames(FolderPdfsSkippedText, leftOut) + skippedFiles;
    MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK | icon);
}

// pdfs without those at the paths of leftOut.
std::vector<FolderPdf> Without(const std::vector<FolderPdf>& pdfs,
                               const std::vector<std::wstring>& leftOut)
{
    std::vector<FolderPdf> kept;
    size_t next = 0;
    for (const FolderPdf& pdf : pdfs) {
        // leftOut is in the order of pdfs.
        if (next < leftOut.size() && leftOut[next] == pdf.path)
            ++next;
        else
            kept.push_back(pdf);
    }
    return kept;
}

}  // namespace

void RunFolderPdfsCommand(HWND owner, const SourceList& list, const Settings& settings,
                          const wchar_t* workFolder)
{
    if (list.empty())
        return;
    std::wstring folder;
    const HRESULT picked = PickFolder(owner, ProposedFolder(list), folder);
    if (picked == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return;
    if (FAILED(picked)) {
        const std::wstring text = std::wstring(FolderPickerFailedText) + L"\n" +
                                  DescribeError(DWORD(picked));
        MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK | MB_ICONERROR);
        return;
    }
    std::vector<FolderPdf> pdfs = PlanPdfs(list, folder);
    std::vector<std::wstring> leftOut = ExistingPaths(pdfs);
    if (!leftOut.empty()) {
        const int answer = AskAboutExisting(owner, leftOut);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES)
            leftOut.clear();
    }
    const std::vector<FolderPdf> toWrite = Without(pdfs, leftOut);
    if (!AllReplaceable(owner, toWrite))
        return;
    // The worker reads only these copies: the caller's are the UI thread's.
    const SourceList snapshot = list;
    const Settings settingsCopy = settings;
    const FolderPdfsResult result =
        WriteWithProgress(owner, snapshot, toWrite, settingsCopy, workFolder);
    ShowOutcome(owner, result, toWrite, leftOut);
}
