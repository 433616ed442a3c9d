#include "settings/settings_file.h"

PreviewPlacement LoadPreviewPlacement() { return {10, 10, 320, 180}; }
void LoadSettings() {}
void SaveSettings(HWND) {}
