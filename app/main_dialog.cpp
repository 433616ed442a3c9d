#include "app/main_dialog.h"

#include <shellapi.h>
#include <shlwapi.h>

#include "app/app_state.h"
#include "app/create_command.h"
#include "imagelist/image_list.h"
#include "imaging/preview.h"
#include "pdfwriter/pdf_writer.h"
#include "resources/resource.h"
#include "settings/settings_dialog.h"
#include "settings/settings_file.h"

// Start-up steps test no results: a missing working folder or settings file costs nothing.
static void OnInitDialog(HWND dialog)
{
    appState.mainDialog = dialog;
    HWND thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
    appState.thumbnailPrevProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        thumbnail, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ThumbnailBoxProc)));
    appState.fileListBox = GetDlgItem(dialog, IDC_FILE_LIST);
    DragAcceptFiles(dialog, TRUE);

    GetTempPathW(MAX_PATH, appState.workFolder);
    PathCombineW(appState.workFolder, appState.workFolder, L"Quirewick");
    CreateDirectoryW(appState.workFolder, nullptr);

    DeriveSettingsPath();

    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    const PreviewPlacement placement = LoadPreviewPlacement();
    appState.previewWindow = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_PREVIEW), dialog,
                                                PreviewDialogProc, 0);
    // Placed without activation: under Wine a hidden window would otherwise be activated
    // and deactivated again, taking the focus for a moment.
    SetWindowPos(appState.previewWindow, nullptr, placement.preview_x, placement.preview_y,
                 placement.preview_width, placement.preview_height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    LoadSettings();
    FPDF_InitLibrary();
}

// Asks nothing, whatever the list holds; the list itself is not kept.
static void OnClose(HWND dialog)
{
    SaveSettings(appState.previewWindow);
    ReleasePreviewImage();
    // Only an empty folder goes; anything left inside stays where it is.
    RemoveDirectoryW(appState.workFolder);
    FPDF_DestroyLibrary();
    // Also destroys the owned preview window; WM_DESTROY arrives within this call.
    DestroyWindow(dialog);
}

static void OnCommand(HWND dialog, WPARAM wParam)
{
    const WORD command = LOWORD(wParam);
    const WORD notification = HIWORD(wParam);
    switch (command) {
    case CMD_CLOSE:
        // Sent, not posted: the close runs to its end before this returns.
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        break;
    case CMD_SELECT_ALL:
        SelectAll();
        break;
    case IDC_FILE_LIST:
        if (notification == LBN_SELCHANGE)
            RefreshPreview();
        break;
    case IDC_UP:
        MoveSelectionUp();
        RefreshPreview();
        break;
    case IDC_DOWN:
        MoveSelectionDown();
        RefreshPreview();
        break;
    case IDC_DELETE:
        DeleteSelection();
        RefreshPreview();
        break;
    case IDC_CREATE:
        if (!appState.sourceList.empty())
            RunCreateCommand(dialog, appState.sourceList);
        break;
    case IDC_SETTINGS:
        RunSettingsDialog(dialog);
        break;
    }
}

// The list takes the keyboard after a drop, so the arrow keys walk the new entries.
static void OnDropFiles(HDROP drop)
{
    AddDroppedItems(drop);
    RefreshPreview();
    SetFocus(appState.fileListBox);
}

// The dialog manager rescales the dialog and its controls after this, but the thumbnail
// box repaints only the part it gains: the whole box is drawn again, fitted anew.
static void OnDpiChanged(HWND dialog)
{
    InvalidateRect(GetDlgItem(dialog, IDC_THUMBNAIL), nullptr, FALSE);
}

// WM_INITDIALOG returns TRUE: the dialog manager gives the focus to the first control in
// the tab order, the list. Every other message returns FALSE, so no message result of
// our own is ever set.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_CLOSE:
        OnClose(dialog);
        return FALSE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return FALSE;
    case WM_COMMAND:
        OnCommand(dialog, wParam);
        return FALSE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return FALSE;
    case MSG_TOGGLE_PREVIEW:
        TogglePreviewWindow();
        return FALSE;
    case WM_DPICHANGED:
        OnDpiChanged(dialog);
        return FALSE;
    }
    return FALSE;
}
