#include "app/create_command.h"

#include <commdlg.h>
#include <shlwapi.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "app/progress_window.h"
#include "platform/long_path.h"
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
// proposal its name, or else the folder of the first entry. A folder too long for the
// classic folder limit (MAX_PATH less room for an 8.3 name) is not handed to the
// dialog, which opens where it would anyway: Wine's dialog ignores Cancel, or
// crashes, when handed one of 258 or 259 characters.
std::wstring InitialFolder(const MainState& state)
{
    const SourceList& snapshot = state.sourceList;
    constexpr size_t FolderLimit = MAX_PATH - 12;
    std::wstring folder;
    if (state.outputPath[0] != L'\0' && !state.droppedFolder.empty())
        folder = ParentFolder(state.droppedFolder);
    else if (!snapshot.empty())
        folder = ParentFolder(snapshot.front().path);
    return folder.size() < FolderLimit ? folder : std::wstring();
}

// OFN_NOCHANGEDIR: the process's current folder stays where it was, so the user can
// still delete or unplug the folder chosen.
bool ChooseOutputPath(HWND owner, MainState& state)
{
    std::wstring initialFolder;
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = PdfFilter;
    dialog.lpstrFile = state.outputPath;
    dialog.nMaxFile = DWORD(std::size(state.outputPath));
    dialog.Flags = OFN_NOCHANGEDIR;
    if (PathFindFileNameW(state.outputPath) == state.outputPath) {
        initialFolder = InitialFolder(state);
        dialog.lpstrInitialDir = initialFolder.c_str();
    }
    return GetSaveFileNameW(&dialog) != 0;
}

// Every name that does not end in ".pdf", whatever its case, gets it: "report.txt"
// and "花見 2024.03.30" would otherwise be written as files no viewer opens. False
// when the longer path would not fit.
bool CompletePdfName(MainState& state)
{
    const size_t length = wcslen(state.outputPath);
    const size_t extensionLength = std::size(PdfExtension) - 1;
    if (length >= extensionLength &&
        _wcsicmp(state.outputPath + length - extensionLength, PdfExtension) == 0)
        return true;
    const size_t capacity = std::size(state.outputPath);
    if (length + extensionLength >= capacity)
        return false;
    wcscpy_s(state.outputPath + length, capacity - length, PdfExtension);
    return true;
}

// The question names the file alone, whatever the length of its folder.
bool ConfirmOverwrite(HWND owner, const MainState& state)
{
    std::wstring question = OverwriteQuestion;
    question.replace(question.find(L"%s"), 2, PathFindFileNameW(state.outputPath));
    return MessageBoxW(owner, question.c_str(), BoxTitle, MB_YESNO | MB_ICONWARNING) != IDNO;
}

bool FileExists(const wchar_t* path)
{
    return GetFileAttributesW(ExtendedLengthPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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
std::wstring DescribeSkipped(const std::vector<std::wstring>& skipped)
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

void RunCreateCommand(HWND owner, MainState& state)
{
    if (ChooseOutputPath(owner, state))
        CreateAtOutputPath(owner, state);
}

// The old file stays until the assembly replaces it with a complete new one.
void CreateAtOutputPath(HWND owner, MainState& state)
{
    if (!CompletePdfName(state)) {
        ShowFailure(owner, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    if (FileExists(state.outputPath) && !ConfirmOverwrite(owner, state))
        return;
    // Refused before any work, as the replace at the end of the work would refuse it.
    if (IsReadOnlyFile(state.outputPath)) {
        ShowFailure(owner, ERROR_ACCESS_DENIED);
        return;
    }
    // The worker reads only these copies: the record is the UI thread's.
    const SourceList snapshot = state.sourceList;
    const Settings settings = state.settings;
    const AssemblyResult result = RunAssemblyWithProgress(owner, snapshot, settings,
                                                          state.outputPath, state.workFolder);
    ShowOutcome(owner, result);
}
