#include "app/create_command.h"

#include <commdlg.h>
#include <shlwapi.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "app/progress_window.h"
#include "pdf/assemble.h"

namespace {

// The command's message texts, each once.
constexpr wchar_t BoxTitle[] = L"Quirewick";
constexpr wchar_t OverwriteQuestion[] = L"%sはすでに存在します。\n上書きしますか？";
constexpr wchar_t FailureText[] = L"上書きできませんでした。";
constexpr wchar_t UnknownErrorText[] = L"エラー %u";
constexpr wchar_t CompletionText[] = L"PDFを作成しました。";
constexpr wchar_t PageCountText[] = L"ページ数: %u";
constexpr wchar_t SkippedText[] = L"ページにできなかったファイル: %u 件";
constexpr wchar_t MoreSkippedText[] = L"ほか %u 件";
constexpr wchar_t NoImagesText[] = L"PDFにできる画像がありませんでした。";

// One pair, each text zero-terminated and the list closed by a second zero.
constexpr wchar_t PdfFilter[] = L"PDF File(*.pdf)\0*.pdf\0";
constexpr wchar_t PdfExtension[] = L".pdf";
// The completion box names this many of the entries that gave no page.
constexpr size_t NamedSkippedCount = 10;

// Beside the photos: the folder holding the drop's first folder, which gave the
// proposal its name, or else the folder of the first entry.
void GetInitialFolder(const SourceList& snapshot, wchar_t (&folder)[MAX_PATH])
{
    const bool namedByFolder = appState.outputPath[0] != L'\0' && appState.droppedFolder[0];
    if (namedByFolder)
        wcscpy_s(folder, appState.droppedFolder);
    else if (!snapshot.empty() && snapshot.front().size() < MAX_PATH)
        wcscpy_s(folder, snapshot.front().c_str());
    PathRemoveFileSpecW(folder);
}

// OFN_NOCHANGEDIR: the process's current folder stays where it was, so the user can
// still delete or unplug the folder chosen.
bool ChooseOutputPath(HWND owner, const SourceList& snapshot)
{
    wchar_t initialFolder[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = PdfFilter;
    dialog.lpstrFile = appState.outputPath;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = OFN_NOCHANGEDIR;
    if (PathFindFileNameW(appState.outputPath) == appState.outputPath) {
        GetInitialFolder(snapshot, initialFolder);
        dialog.lpstrInitialDir = initialFolder;
    }
    return GetSaveFileNameW(&dialog) != 0;
}

// Every name that does not end in ".pdf", whatever its case, gets it: "report.txt"
// and "花見 2024.03.30" would otherwise be written as files no viewer opens. False
// when the longer path would not fit.
bool CompletePdfName()
{
    const size_t length = wcslen(appState.outputPath);
    const size_t extensionLength = std::size(PdfExtension) - 1;
    if (length >= extensionLength &&
        _wcsicmp(appState.outputPath + length - extensionLength, PdfExtension) == 0)
        return true;
    if (length + extensionLength >= MAX_PATH)
        return false;
    wcscpy_s(appState.outputPath + length, MAX_PATH - length, PdfExtension);
    return true;
}

bool ConfirmOverwrite(HWND owner)
{
    wchar_t fileName[MAX_PATH] = {};
    wcscpy_s(fileName, appState.outputPath);
    PathStripPathW(fileName);
    // Room for the longest name the path buffer can hold, next to the fixed text.
    wchar_t question[MAX_PATH + std::size(OverwriteQuestion)] = {};
    wsprintfW(question, OverwriteQuestion, fileName);
    return MessageBoxW(owner, question, BoxTitle, MB_YESNO | MB_ICONWARNING) != IDNO;
}

// A file the user keeps read-only is refused before any work, as the replace at the
// end of the work would refuse it.
bool IsReadOnlyFile(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FormatCount(const wchar_t* pattern, size_t count)
{
    wchar_t line[128] = {};
    wsprintfW(line, pattern, static_cast<unsigned>(count));
    return line;
}

// The system's own words for error, on one line; empty for no error.
std::wstring DescribeError(DWORD error)
{
    if (error == 0)
        return {};
    wchar_t text[512] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text, static_cast<DWORD>(std::size(text)), nullptr);
    std::wstring description(text, length);
    description.erase(description.find_last_not_of(L" \r\n") + 1);
    return description.empty() ? FormatCount(UnknownErrorText, error) : description;
}

void ShowFailure(HWND owner, DWORD error)
{
    std::wstring text = FailureText;
    const std::wstring reason = DescribeError(error);
    if (!reason.empty())
        text += L"\n" + reason;
    MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK | MB_ICONERROR);
}

// The count of the entries that gave no page and the names of the first of them.
std::wstring DescribeSkipped(const SourceList& skipped)
{
    if (skipped.empty())
        return {};
    std::wstring text = L"\n" + FormatCount(SkippedText, skipped.size());
    for (size_t index = 0; index < skipped.size() && index < NamedSkippedCount; ++index)
        text += L"\n" + std::wstring(PathFindFileNameW(skipped[index].c_str()));
    if (skipped.size() > NamedSkippedCount)
        text += L"\n" + FormatCount(MoreSkippedText, skipped.size() - NamedSkippedCount);
    return text;
}

void ShowCompletion(HWND owner, const AssemblyResult& result)
{
    const std::wstring text = std::wstring(CompletionText) + L"\n" +
                              FormatCount(PageCountText, result.pageCount) +
                              DescribeSkipped(result.skipped);
    MessageBoxW(owner, text.c_str(), BoxTitle, MB_OK);
}

// No file was written: no PDF is claimed.
void ShowNoImages(HWND owner, const AssemblyResult& result)
{
    const std::wstring text = NoImagesText + DescribeSkipped(result.skipped);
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

// The old file stays until the assembly replaces it with a complete new one.
void RunCreateCommand(HWND owner, SourceList snapshot)
{
    if (!ChooseOutputPath(owner, snapshot))
        return;
    if (!CompletePdfName()) {
        ShowFailure(owner, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    if (PathFileExistsW(appState.outputPath) && !ConfirmOverwrite(owner))
        return;
    if (IsReadOnlyFile(appState.outputPath)) {
        ShowFailure(owner, ERROR_ACCESS_DENIED);
        return;
    }
    // The worker reads only these copies: the global record is the UI thread's.
    const Settings settings = appState.settings;
    const AssemblyResult result = RunAssemblyWithProgress(owner, snapshot, settings,
                                                          appState.outputPath, appState.workFolder);
    ShowOutcome(owner, result);
}
