#pragma once
// The one process-wide record. Data only, so any subsystem may include it.
#include <windows.h>

#include <string>
#include <vector>

#include "settings/settings_types.h"

// Full paths of the source files in page order; item i of the file list box shows
// the file name of entry i.
using SourceList = std::vector<std::wstring>;

// Sent synchronously to the main dialog by a click in the thumbnail box, wParam and
// lParam 0.
constexpr UINT MSG_TOGGLE_PREVIEW = WM_APP + 1;

// The current entry's picture, decoded once and kept while the entry stays current;
// the thumbnail box and the preview window both paint from it.
struct PreviewImage {
    std::wstring path;          // the current entry; empty when there is none
    HBITMAP bitmap = nullptr;   // null until decoded, and for a file that does not decode
    bool decoded = false;       // the one decode for path has run
    unsigned decodeCount = 0;   // decodes since start
};

struct AppState {
    HWND mainDialog = nullptr;
    HWND fileListBox = nullptr;
    HWND previewWindow = nullptr;
    WNDPROC thumbnailPrevProc = nullptr;
    wchar_t workFolder[MAX_PATH] = {};
    wchar_t settingsPath[MAX_PATH] = {};
    // The save dialog's file buffer, as long as the longest path Windows takes.
    wchar_t outputPath[32768] = {};
    std::wstring droppedFolder;   // the folder that gave outputPath its name
    Settings settings;
    SourceList sourceList;
    PreviewImage previewImage;
};

extern AppState appState;
