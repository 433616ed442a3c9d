#pragma once
// The settings file at appState.settingsPath, section SystemSetting.
#include <windows.h>

// The preview window's stored rectangle, in screen pixels.
struct PreviewPlacement {
    int preview_x;
    int preview_y;
    int preview_width;
    int preview_height;
};

// Sets appState.settingsPath to the executable's path with the extension ".ini". An
// executable path that does not fit leaves it empty, and then no file is read or written.
void DeriveSettingsPath();
// Returns the stored rectangle, with defaults for what is missing. A rectangle on no
// monitor is brought onto the nearest monitor's work area; nothing else is validated.
PreviewPlacement LoadPreviewPlacement();
// Fills appState.settings from the file, with defaults for what is missing.
void LoadSettings();
// Writes the preview window's normal rectangle and appState.settings.
void SaveSettings(HWND previewWindow);
