#pragma once
#include <windows.h>

// Builds the program's six keyboard accelerators (Escape, Delete, Ctrl+Up, Ctrl+Down,
// Ctrl+A, Home). Null when the table cannot be made. The table lives until the process
// ends; nothing destroys it.
HACCEL CreateAppAccelerators();
