#pragma once
// Paths that tests of the whole program share.
#include <windows.h>
#include <shlwapi.h>

#include <string>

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
