#pragma once
// The program's own window messages to the main dialog, in one place so that no two
// share a number; and the texts of the Create command, a PDF for each folder and the
// progress window, each once.
#include <windows.h>

// From the thumbnail box, sent on a click; wParam and lParam 0.
constexpr UINT MSG_TOGGLE_PREVIEW = WM_APP + 1;
// Posted by the preview's decoder thread when a picture is ready; wParam and lParam 0.
constexpr UINT MSG_PICTURE_DECODED = WM_APP + 2;
// From the file list at the end of a drag: wParam is the gap the selection lands in,
// as MoveSelectionTo takes it; lParam 0.
constexpr UINT MSG_MOVE_SELECTION = WM_APP + 3;
// Posted by a drop's folder walk when it is done; wParam and lParam 0.
constexpr UINT MSG_DROP_WALKED = WM_APP + 4;
// Posted by the status line's worker when it has measured; wParam and lParam 0.
constexpr UINT MSG_STATUS_MEASURED = WM_APP + 5;
// Posted by the grid's thumbnail workers when pictures are ready; wParam and lParam 0.
constexpr UINT MSG_THUMBNAILS_DECODED = WM_APP + 6;

// The boxes' title.
constexpr wchar_t BoxTitle[] = L"Quirewick";

// The Create command.
constexpr wchar_t OverwriteQuestion[] = L"%sはすでに存在します。\n上書きしますか？";
constexpr wchar_t FailureText[] = L"上書きできませんでした。";
constexpr wchar_t UnknownErrorText[] = L"エラー %u";
constexpr wchar_t CompletionText[] = L"PDFを作成しました。";
constexpr wchar_t PageCountText[] = L"ページ数: %u";
constexpr wchar_t SkippedText[] = L"ページにできなかったファイル: %u 件";
constexpr wchar_t MoreSkippedText[] = L"ほか %u 件";
constexpr wchar_t NoImagesText[] = L"PDFにできる画像がありませんでした。";
constexpr wchar_t MissingFolderText[] = L"保存先のフォルダーが見つかりません。";
constexpr wchar_t FolderNamedText[] =
    L"フォルダーの名前です。\nファイル名まで入力してください。";
constexpr wchar_t FolderTooLongText[] =
    L"このフォルダーのパスはダイアログで扱える長さを超えています。\n"
    L"保存先をドライブ名からのフルパスで入力してください。";
constexpr wchar_t PathTooLongText[] = L"パスが長すぎます。";

// The progress window of a Create.
constexpr wchar_t CreatingText[] = L"PDFを作成しています… %u / %u";

// A PDF for each folder.
constexpr wchar_t FolderPdfsCreatingText[] = L"「%s」を作成しています… %u / %u";
constexpr wchar_t ExistingPdfsQuestion[] =
    L"保存先に同じ名前のPDFが %u 件あります。";
constexpr wchar_t ExistingPdfsChoices[] =
    L"はい: 上書きします\nいいえ: これらは作成しません\nキャンセル: 何も作成しません";
constexpr wchar_t FolderPdfsDoneText[] = L"フォルダーごとにPDFを作成しました。";
constexpr wchar_t FolderPdfsCancelledText[] = L"キャンセルしました。";
constexpr wchar_t FolderPdfsFailedText[] = L"%sを作成できませんでした。";
constexpr wchar_t FolderPdfsCountText[] = L"作成したPDF: %u 件";
constexpr wchar_t FolderPdfsSkippedText[] = L"作成しなかったPDF: %u 件";
constexpr wchar_t FolderPickerFailedText[] = L"フォルダーを選ぶダイアログを開けませんでした。";
