#pragma once
#include <windows.h>

#include "settings/settings_types.h"

// Opens the modal settings dialog over owner, showing settings; OK stores the dialog's
// choices into settings, Cancel leaves them as they were.
void RunSettingsDialog(HWND owner, Settings& settings);
