#pragma once
#include <windows.h>

#include "app/app_state.h"

// The Create command: save dialog, overwrite question, the assembly on a worker
// behind the progress window, and the box that says what came of it. snapshot is
// the command's own copy of the list. Returns when the worker has ended.
void RunCreateCommand(HWND owner, SourceList snapshot);
// The command from the moment the save dialog has put the target into
// appState.outputPath: the ".pdf" completion, the overwrite question, the assembly and
// the box. Paths of any length.
void CreateAtOutputPath(HWND owner, const SourceList& snapshot);
