#pragma once
// The main dialog's record for the tests that make a main dialog or drive its parts:
// one per test program, outliving every dialog made with it, as the program's own does.
#include <shlwapi.h>

#include "app/main_state.h"
#include "tests/common/test_windows.h"

inline MainState testState;

// The file list's current entry made the one the preview shows, as a selection change
// in the main dialog does.
inline void RefreshTestPreview()
{
    RefreshPreview(testState.preview, EntriesAround(testState.fileListBox, testState.sourceList));
}

// Runs the loop until the preview's decoder has delivered every picture asked of it and
// the windows have painted what arrived. Their paints ask for what they still miss, so
// it goes on until a round of them asks for nothing; each wait ends on the decoder's
// message (at most 20 s in all).
inline void WaitForPreviewPictures()
{
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (!IsPreviewDecoding(testState.preview) || GetTickCount() - start > 20000)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    }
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
