#pragma once
// The main dialog's own record, made by whoever creates the dialog and handed to it as
// its create parameter; the dialog keeps it in DWLP_USER.
#include <windows.h>

#include <iterator>
#include <string>

#include "app/create/create_command.h"
#include "app/list/drop_walks.h"
#include "app/list/file_list.h"
#include "app/list/list_history.h"
#include "app/main_layout.h"
#include "app/preview/preview.h"
#include "app/list/status_line.h"
#include "settings/settings_types.h"

struct MainState {
    HWND dialog = nullptr;
    HWND fileListBox = nullptr;
    HWND grid = nullptr;          // the grid of thumbnails, shown in the list's place
    ViewSettings view;            // which of the two shows; the grid's size as last set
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

// What a Create on the dialog's list works on.
inline CreateJob CreateJobOf(MainState& state)
{
    return {state.sourceList, state.settings, state.workFolder, state.droppedFolder,
            state.outputPath, std::size(state.outputPath)};
}

// The dialog's list as its undo history works on it.
inline ListedEntries ListedEntriesOf(MainState& state)
{
    return {state.fileListBox, state.sourceList, state.history};
}
