#pragma once
// The settings file: an INI file, section SystemSetting, at the path the caller gives.
// An empty path reads the defaults and writes nothing.
#include <windows.h>

#include <string>

#include "settings/settings_types.h"

// The preview window's stored rectangle, in screen pixels.
struct PreviewPlacement {
    int preview_x;
    int preview_y;
    int preview_width;
    int preview_height;
};

// The main window's stored normal rectangle, in screen pixels, when the file holds all
// four of its keys.
struct MainPlacement {
    bool stored;
    int main_x;
    int main_y;
    int main_width;
    int main_height;
};

// The executable's path with the extension ".ini"; empty when that path does not fit
// MAX_PATH, and then no file is read or written.
std::wstring SettingsPathBesideExe();
// Returns the stored rectangle, with defaults for what is missing. A rectangle on no
// monitor is brought onto the nearest monitor's work area; nothing else is validated.
PreviewPlacement LoadPreviewPlacement(const std::wstring& path);
// The main window's stored rectangle, brought onto a work area as the preview's is; not
// stored when any of its four keys is missing.
MainPlacement LoadMainPlacement(const std::wstring& path);
// The stored settings, with defaults for what is missing.
Settings LoadSettings(const std::wstring& path);
// The stored view of the list (keys view and thumb_size): the list of names, and a
// thumbnail size within 64..256, where the file holds nothing else.
ViewSettings LoadViewSettings(const std::wstring& path);
// Writes the view of the list.
void SaveViewSettings(const std::wstring& path, const ViewSettings& view);
// Writes the preview window's normal rectangle (screen pixels) and settings.
void SaveSettings(const std::wstring& path, const RECT& previewNormal, const Settings& settings);
// The same with the main window's normal rectangle (screen pixels), whose keys a new
// file holds right after the preview's.
void SaveSettings(const std::wstring& path, const RECT& previewNormal, const RECT& mainNormal,
                  const Settings& settings);
