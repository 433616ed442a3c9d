#pragma once
#include <windows.h>

#include "app/main_state.h"

// The Create command on the main dialog's record: save dialog, overwrite question, the
// assembly of a copy of the list and of the settings on a worker behind the progress
// window, and the box that says what came of it. Returns when the worker has ended.
void RunCreateCommand(HWND owner, MainState& state);
// The command from the moment the save dialog has put the target into
// state.outputPath: the ".pdf" completion, the overwrite question, the assembly and
// the box. Paths of any length.
void CreateAtOutputPath(HWND owner, MainState& state);
