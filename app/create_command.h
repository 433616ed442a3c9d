#pragma once
#include <windows.h>

#include "app/app_state.h"

// The Create command: save dialog, overwrite question, assembly, outcome box.
// snapshot is the command's own copy of the list.
void RunCreateCommand(HWND owner, SourceList snapshot);
