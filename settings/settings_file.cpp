#include "settings/settings_file.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "app/app_state.h"

static const wchar_t kSection[] = L"SystemSetting";

void DeriveSettingsPath()
{
    const DWORD length = GetModuleFileNameW(nullptr, appState.settingsPath, MAX_PATH);
    // A cut path would name some other file; PathRenameExtensionW refuses what cannot fit.
    if (length == 0 || length >= MAX_PATH ||
        !PathRenameExtensionW(appState.settingsPath, L".ini"))
        appState.settingsPath[0] = L'\0';
}

// An empty path would let the profile functions pick a file of their own.
static bool HasSettingsFile()
{
    return appState.settingsPath[0] != L'\0';
}

static int ReadInteger(const wchar_t* key, int fallback)
{
    if (!HasSettingsFile())
        return fallback;
    return static_cast<int>(GetPrivateProfileIntW(kSection, key, fallback, appState.settingsPath));
}

static int ReadFlag(const wchar_t* key)
{
    wchar_t text[63] = L"OFF";
    if (HasSettingsFile())
        GetPrivateProfileStringW(kSection, key, L"OFF", text, 63, appState.settingsPath);
    return _wcsicmp(text, L"ON") == 0 ? 1 : 0;
}

static void WriteText(const wchar_t* key, const wchar_t* text)
{
    WritePrivateProfileStringW(kSection, key, text, appState.settingsPath);
}

static void WriteInteger(const wchar_t* key, int value)
{
    wchar_t text[MAX_PATH];
    wsprintfW(text, L" %d", value);
    WriteText(key, text);
}

static void WriteFlag(const wchar_t* key, int value)
{
    WriteText(key, value == 1 ? L"ON" : L"OFF");
}

// Where the stored rectangle lies on no monitor (saved on a screen that is gone or was
// larger), it goes onto the nearest monitor's work area, shrunk to it if need be. One
// that shows at least in part stays as it is.
static void KeepOnScreen(PreviewPlacement& placement)
{
    // In 64 bits, so that no stored value can overflow the far edges.
    const long long right = static_cast<long long>(placement.preview_x) + placement.preview_width;
    const long long bottom = static_cast<long long>(placement.preview_y) + placement.preview_height;
    const RECT stored = {placement.preview_x, placement.preview_y,
                         LONG(std::clamp<long long>(right, LONG_MIN, LONG_MAX)),
                         LONG(std::clamp<long long>(bottom, LONG_MIN, LONG_MAX))};
    if (MonitorFromRect(&stored, MONITOR_DEFAULTTONULL))
        return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&stored, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    int& width = placement.preview_width;
    int& height = placement.preview_height;
    width = std::clamp<int>(width, 1, work.right - work.left);
    height = std::clamp<int>(height, 1, work.bottom - work.top);
    placement.preview_x = std::clamp<int>(placement.preview_x, work.left, work.right - width);
    placement.preview_y = std::clamp<int>(placement.preview_y, work.top, work.bottom - height);
}

PreviewPlacement LoadPreviewPlacement()
{
    PreviewPlacement placement = {};
    placement.preview_x = ReadInteger(L"preview_x", 10);
    placement.preview_y = ReadInteger(L"preview_y", 10);
    placement.preview_width = ReadInteger(L"preview_width", 320);
    placement.preview_height = ReadInteger(L"preview_height", 180);
    KeepOnScreen(placement);
    return placement;
}

void LoadSettings()
{
    Settings& settings = appState.settings;
    settings.size = ReadFlag(L"size");
    settings.yoko = ReadFlag(L"yoko");
    settings.yohaku = ReadFlag(L"yohaku");
    settings.ue = ReadFlag(L"ue");
    settings.noZoom = ReadFlag(L"noZoom");
    settings.quality = ReadInteger(L"quality", 90);
}

// The order of the writes is the order of the keys in a new file.
void SaveSettings(HWND previewWindow)
{
    if (!HasSettingsFile())
        return;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(previewWindow, &placement);
    const RECT& normal = placement.rcNormalPosition;
    WriteInteger(L"preview_x", normal.left);
    WriteInteger(L"preview_y", normal.top);
    WriteInteger(L"preview_width", normal.right - normal.left);
    WriteInteger(L"preview_height", normal.bottom - normal.top);

    const Settings& settings = appState.settings;
    WriteFlag(L"size", settings.size);
    WriteFlag(L"yoko", settings.yoko);
    WriteFlag(L"yohaku", settings.yohaku);
    WriteFlag(L"ue", settings.ue);
    WriteFlag(L"noZoom", settings.noZoom);
    WriteInteger(L"quality", settings.quality);
}
