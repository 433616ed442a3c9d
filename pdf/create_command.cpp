/*
 * Accepts a window handle and a by-value SourceList, and does nothing with either.
 */
#include "pdf/create_command.h"

void RunCreateCommand(HWND, SourceList) {}
