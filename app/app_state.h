#pragma once
// The one process-wide record. Data only, so any subsystem may include it.
#include <windows.h>

#include <string>
#include <vector>

#include "settings/settings_types.h"

// Full paths of the source files in page order; item i of the file list box shows
// the file name of entry i.
using SourceList = std::vector<std::wstring>;

// Sent synchronously to the main dialog, wParam and lParam 0.
constexpr UINT MSG_REFRESH_PREVIEW = WM_APP;
constexpr UINT MSG_TOGGLE_PREVIEW = WM_APP + 1;

struct AppState {
    HWND mainDialog = nullptr;
    HWND fileListBox = nullptr;
    HWND previewWindow = nullptr;
    WNDPROC thumbnailPrevProc = nullptr;
    wchar_t workFolder[MAX_PATH] = {};
    wchar_t settingsPath[MAX_PATH] = {};
    wchar_t outputPath[MAX_PATH] = {};   // the save dialog's file buffer
    wchar_t droppedFolder[MAX_PATH] = {};  // the folder that gave outputPath its name
    Settings settings;
    SourceList sourceList;
};

extern AppState appState;
