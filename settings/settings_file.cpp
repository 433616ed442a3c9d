#include "settings/settings_file.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>


static const wchar_t kSection[] = L"SystemSetting";

std::wstring SettingsPathBesideExe()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A cut path would name some other file; PathRenameExtensionW refuses what cannot fit.
    if (length == 0 || length >= MAX_PATH || !PathRenameExtensionW(path, L".ini"))
        return {};
    return path;
}

// An empty path would let the profile functions pick a file of their own.
static bool HasSettingsFile(const std::wstring& path)
{
    return !path.empty();
}

static int ReadInteger(const std::wstring& path, const wchar_t* key, int fallback)
{
    if (!HasSettingsFile(path))
        return fallback;
    return static_cast<int>(GetPrivateProfileIntW(kSection, key, fallback, path.c_str()));
}

static bool ReadFlag(const std::wstring& path, const wchar_t* key)
{
    wchar_t text[63] = L"OFF";
    if (HasSettingsFile(path))
        GetPrivateProfileStringW(kSection, key, L"OFF", text, 63, path.c_str());
    return _wcsicmp(text, L"ON") == 0;
}

static void WriteText(const std::wstring& path, const wchar_t* key, const wchar_t* text)
{
    WritePrivateProfileStringW(kSection, key, text, path.c_str());
}

static void WriteInteger(const std::wstring& path, const wchar_t* key, int value)
{
    wchar_t text[MAX_PATH];
    wsprintfW(text, L" %d", value);
    WriteText(path, key, text);
}

static void WriteFlag(const std::wstring& path, const wchar_t* key, bool value)
{
    WriteText(path, key, value ? L"ON" : L"OFF");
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

PreviewPlacement LoadPreviewPlacement(const std::wstring& path)
{
    PreviewPlacement placement = {};
    placement.preview_x = ReadInteger(path, L"preview_x", 10);
    placement.preview_y = ReadInteger(path, L"preview_y", 10);
    placement.preview_width = ReadInteger(path, L"preview_width", 320);
    placement.preview_height = ReadInteger(path, L"preview_height", 180);
    KeepOnScreen(placement);
    return placement;
}

Settings LoadSettings(const std::wstring& path)
{
    Settings settings;
    settings.imageSizePage = ReadFlag(path, L"size");
    settings.landscape = ReadFlag(path, L"yoko");
    settings.margin = ReadFlag(path, L"yohaku");
    settings.alignTop = ReadFlag(path, L"ue");
    settings.noEnlarge = ReadFlag(path, L"noZoom");
    settings.quality = ReadInteger(path, L"quality", 90);
    settings.lossless = ReadFlag(path, L"lossless");
    settings.pageFromResolution = ReadFlag(path, L"dpi");
    return settings;
}

// The order of the writes is the order of the keys in a new file.
void SaveSettings(const std::wstring& path, const RECT& previewNormal, const Settings& settings)
{
    if (!HasSettingsFile(path))
        return;
    WriteInteger(path, L"preview_x", previewNormal.left);
    WriteInteger(path, L"preview_y", previewNormal.top);
    WriteInteger(path, L"preview_width", previewNormal.right - previewNormal.left);
    WriteInteger(path, L"preview_height", previewNormal.bottom - previewNormal.top);

    WriteFlag(path, L"size", settings.imageSizePage);
    WriteFlag(path, L"yoko", settings.landscape);
    WriteFlag(path, L"yohaku", settings.margin);
    WriteFlag(path, L"ue", settings.alignTop);
    WriteFlag(path, L"noZoom", settings.noEnlarge);
    WriteInteger(path, L"quality", settings.quality);
    WriteFlag(path, L"lossless", settings.lossless);
    WriteFlag(path, L"dpi", settings.pageFromResolution);
}
