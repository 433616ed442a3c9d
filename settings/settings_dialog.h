#pragma once
#include <windows.h>

// Opens the modal settings dialog over owner; OK stores into appState.settings.
void RunSettingsDialog(HWND owner);
