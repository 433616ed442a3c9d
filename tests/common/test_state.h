#pragma once
// The main dialog's record for the tests that make a main dialog or drive its parts:
// one per test program, outliving every dialog made with it, as the program's own does.
#include <shlwapi.h>

#include "app/main_state.h"

inline MainState testState;

// The file list's current entry made the one the preview shows, as a selection change
// in the main dialog does.
inline void RefreshTestPreview()
{
    RefreshPreview(testState.preview, CurrentEntry(testState.fileListBox, testState.sourceList));
}

// The list's paths in order, turns left out.
inline std::vector<std::wstring> SourcePaths()
{
    std::vector<std::wstring> paths;
    for (const SourceEntry& entry : testState.sourceList)
        paths.push_back(entry.path);
    return paths;
}

// The file names of the list's entries in order.
inline std::vector<std::wstring> SourceFileNames()
{
    std::vector<std::wstring> names;
    for (const SourceEntry& entry : testState.sourceList)
        names.push_back(PathFindFileNameW(entry.path.c_str()));
    return names;
}
