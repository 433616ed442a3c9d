#pragma once
// The main dialog's own record, made by whoever creates the dialog and handed to it as
// its create parameter; the dialog keeps it in DWLP_USER.
#include <windows.h>

#include <string>

#include "app/drop_walks.h"
#include "app/file_list.h"
#include "app/list_history.h"
#include "app/main_layout.h"
#include "app/preview.h"
#include "app/status_line.h"
#include "settings/settings_types.h"

struct MainState {
    HWND dialog = nullptr;
    HWND fileListBox = nullptr;
    HWND previewWindow = nullptr;
    wchar_t workFolder[MAX_PATH] = {};
    std::wstring settingsPath;
    // The save dialog's file buffer, as long as the longest path Windows takes.
    wchar_t outputPath[32768] = {};
    std::wstring droppedFolder;   // the folder that gave outputPath its name
    Settings settings;
    SourceList sourceList;
    ListHistory history;
    Preview preview;
    MainLayout layout;
    StatusLine statusLine;
    DropWalks dropWalks;
};

// The record of the main dialog; null before its WM_INITDIALOG.
inline MainState* MainStateOf(HWND dialog)
{
    return reinterpret_cast<MainState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
