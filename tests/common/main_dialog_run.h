#pragma once
// The main dialog as the program runs it, for tests of the whole program: made from its
// template with the real procedure, closed as the close box does, and the paths it uses.
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "app/main_dialog.h"
#include "tests/common/test_state.h"
#include "resources/resource.h"

// The settings file the program under test uses: beside the test executable.
inline std::wstring SettingsFilePath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    PathRenameExtensionW(path, L".ini");
    return path;
}

// The test's own output folder, where ctest runs it.
inline std::wstring CurrentFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

// The main dialog, shown; null when it could not be made.
inline HWND OpenMainDialog()
{
    HWND dialog = CreateMainDialog(GetModuleHandleW(nullptr), testState);
    if (dialog)
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

// Closes dialog if it is still open, drops what the close left queued (the quit
// message among it) and empties the list, which outlives the dialog.
inline void CloseMainDialog(HWND dialog)
{
    if (dialog && IsWindow(dialog))
        SendMessageW(dialog, WM_CLOSE, 0, 0);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    testState.sourceList.clear();
}
