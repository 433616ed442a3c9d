#pragma once
#include <windows.h>

#include <string>

#include "pdf/assemble.h"
#include "settings/settings_types.h"

// What one Create works on: the list and settings as they are now, the working folder,
// and the save dialog's path buffer, which the command changes to the file chosen.
struct CreateJob {
    const SourceList& sourceList;
    const Settings& settings;
    const wchar_t* workFolder;
    const std::wstring& droppedFolder;   // the folder that gave outputPath its name
    wchar_t* outputPath;
    size_t outputPathSize;
};

// The Create command: save dialog, overwrite question, the assembly of a copy of the
// list and of the settings on a worker behind the progress window, and the box that
// says what came of it. Returns when the worker has ended.
void RunCreateCommand(HWND owner, const CreateJob& job);
// The command from the moment the save dialog has put the target into job.outputPath:
// the ".pdf" completion, the overwrite question, the assembly and the box. Paths of
// any length.
void CreateAtOutputPath(HWND owner, const CreateJob& job);
