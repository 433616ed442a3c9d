#include "app/create_command.h"

#include <commdlg.h>
#include <shlwapi.h>

#include <cwchar>
#include <iterator>

#include "pdf/assemble.h"

namespace {

// The command's message texts, each once.
constexpr wchar_t BoxTitle[] = L"Quirewick";
constexpr wchar_t OverwriteQuestion[] = L"%sはすでに存在します。\n上書きしますか？";
constexpr wchar_t FailureText[] = L"上書きできませんでした。";
constexpr wchar_t CompletionText[] = L"PDFを作成しました。";

// One pair, each text zero-terminated and the list closed by a second zero.
constexpr wchar_t PdfFilter[] = L"PDF File(*.pdf)\0*.pdf\0";

bool ChooseOutputPath(HWND owner)
{
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = PdfFilter;
    dialog.lpstrFile = appState.outputPath;
    dialog.nMaxFile = MAX_PATH;
    return GetSaveFileNameW(&dialog) != 0;
}

// A name without any extension gets ".pdf"; where that would not fit it stays as typed.
void CompleteExtension()
{
    if (*PathFindExtensionW(appState.outputPath) == L'\0')
        PathRenameExtensionW(appState.outputPath, L".pdf");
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

void ShowFailure(HWND owner)
{
    MessageBoxW(owner, FailureText, BoxTitle, MB_OK | MB_ICONERROR);
}

}  // namespace

void RunCreateCommand(HWND owner, SourceList snapshot)
{
    if (!ChooseOutputPath(owner))
        return;
    CompleteExtension();
    if (PathFileExistsW(appState.outputPath) && !ConfirmOverwrite(owner))
        return;
    // Tested anew: the file may have gone while the question was open.
    if (PathFileExistsW(appState.outputPath) && !DeleteFileW(appState.outputPath)) {
        ShowFailure(owner);
        return;
    }
    const AssemblyResult result =
        AssemblePdf(snapshot, appState.settings, appState.outputPath, appState.workFolder);
    if (result.outcome != AssemblyOutcome::created) {
        ShowFailure(owner);
        return;
    }
    MessageBoxW(owner, CompletionText, BoxTitle, MB_OK);
}
