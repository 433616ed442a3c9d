/*
 * Turns settings, the list view and two window rectangles into text values of one INI section and
 * back. Loading goes key by key through ReadInteger, ReadText and ReadFlag, which give the
 * fallback for an empty path; saving goes through WriteText, which has no such check, so
 * SaveViewSettings and WriteSettings make it first. Rectangles that were read pass through
 * KeepOnScreen before the caller gets them. No state is held between calls: the key names and the
 * stored words are what ties a save to the next load.
 */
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
    // When the path does not fit, the call returns the buffer's size, so a length of 260 means cut
    // and 259 is the longest accepted.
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
    // The call returns an unsigned number and the cast brings the sign back: a stored -8 arrives
    // as 4294967288 and leaves as -8. The fallback stands in for a missing key only; text that is
    // no number gives 0.
    return static_cast<int>(GetPrivateProfileIntW(kSection, key, fallback, path.c_str()));
}

static std::wstring ReadText(const std::wstring& path, const wchar_t* key, const wchar_t* fallback)
{
    // Room for 62 characters. Longer text is cut, and then matches none of the short words the
    // callers compare it with.
    wchar_t text[63] = {};
    if (!HasSettingsFile(path))
        return fallback;
    GetPrivateProfileStringW(kSection, key, fallback, text, 63, path.c_str());
    return text;
}

static bool ReadFlag(const std::wstring& path, const wchar_t* key, bool fallback = false)
{
    // The fallback decides only when the key is missing. Text other than ON, in upper or lower
    // case, is false: outline=1 reads as false, although a missing outline reads as true.
    const std::wstring text = ReadText(path, key, fallback ? L"ON" : L"OFF");
    return _wcsicmp(text.c_str(), L"ON") == 0;
}

struct PaperName {
    PaperSize paper;
    const wchar_t* key;
};
// Used both ways: ReadPaper goes from word to value, PaperKey from value to word. A PaperSize
// added without a row here would be written as A4 and come back as A4.
static const PaperName kPaperNames[] = {
    {PaperSize::A3, L"A3"},         {PaperSize::A4, L"A4"},    {PaperSize::A5, L"A5"},
    {PaperSize::B4, L"B4"},         {PaperSize::B5, L"B5"},    {PaperSize::Hagaki, L"hagaki"},
    {PaperSize::L, L"L"},           {PaperSize::L2, L"2L"},    {PaperSize::Letter, L"Letter"},
    {PaperSize::Legal, L"Legal"},
};

// A missing or unknown name is A4, the paper every file gave before there was a choice.
static PaperSize ReadPaper(const std::wstring& path)
{
    const std::wstring text = ReadText(path, L"paper", L"A4");
    for (const PaperName& name : kPaperNames) {
        if (_wcsicmp(text.c_str(), name.key) == 0)
            return name.paper;
    }
    return PaperSize::A4;
}

static const wchar_t* PaperKey(PaperSize paper)
{
    for (const PaperName& name : kPaperNames) {
        if (name.paper == paper)
            return name.key;
    }
    return L"A4";
}

// Only the resolutions the dialog offers; anything else keeps the pictures as they are.
static int ReadMaxDpi(const std::wstring& path)
{
    // 250, for example, matches none of the offered values and gives 0, as a missing key does.
    const int dpi = ReadInteger(path, L"max_dpi", 0);
    for (int offered : {300, 200, 150, 100}) {
        if (dpi == offered)
            return dpi;
    }
    return 0;
}

static void WriteText(const std::wstring& path, const wchar_t* key, const wchar_t* text)
{
    WritePrivateProfileStringW(kSection, key, text, path.c_str());
}

static void WriteInteger(const std::wstring& path, const wchar_t* key, int value)
{
    wchar_t text[MAX_PATH];
    // 90 is stored with a space before it, which the profile functions skip on reading. The
    // longest int, -2147483648, takes 12 characters with that space.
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
static void KeepOnScreen(int& x, int& y, int& width, int& height)
{
    // In 64 bits, so that no stored value can overflow the far edges.
    const long long right = static_cast<long long>(x) + width;
    const long long bottom = static_cast<long long>(y) + height;
    // RECT holds 32-bit edges, so the sums are clamped before they are narrowed: x 2147483000 with
    // width 1000 gives 2147484000, which becomes 2147483647.
    const RECT stored = {x, y, LONG(std::clamp<long long>(right, LONG_MIN, LONG_MAX)),
                         LONG(std::clamp<long long>(bottom, LONG_MIN, LONG_MAX))};
    if (MonitorFromRect(&stored, MONITOR_DEFAULTTONULL))
        return;
    MONITORINFO monitor = {};
    // GetMonitorInfoW fails unless the size is set beforehand; on failure the rectangle stays as
    // stored.
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&stored, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    // The size comes first, because the limits for x and y use it. Once width is no more than the
    // work area's, work.right - width cannot fall below work.left, which std::clamp requires. On a
    // work area from 0 to 1920, x 3000 with width 800 moves to 1120. A zero or negative size
    // becomes 1.
    width = std::clamp<int>(width, 1, work.right - work.left);
    height = std::clamp<int>(height, 1, work.bottom - work.top);
    x = std::clamp<int>(x, work.left, work.right - width);
    y = std::clamp<int>(y, work.top, work.bottom - height);
}

// Each key falls back by itself: a file with only preview_x=500 gives 500, 10, 320, 180 before the
// screen check.
PreviewPlacement LoadPreviewPlacement(const std::wstring& path)
{
    PreviewPlacement placement = {};
    placement.preview_x = ReadInteger(path, L"preview_x", 10);
    placement.preview_y = ReadInteger(path, L"preview_y", 10);
    placement.preview_width = ReadInteger(path, L"preview_width", 320);
    placement.preview_height = ReadInteger(path, L"preview_height", 180);
    KeepOnScreen(placement.preview_x, placement.preview_y, placement.preview_width,
                 placement.preview_height);
    return placement;
}

static bool HasKey(const std::wstring& path, const wchar_t* key)
{
    // One character and the terminator are enough, since only the presence of text matters: a
    // longer value is cut to one character and still counts above 0.
    wchar_t text[2] = {};
    return HasSettingsFile(path) &&
           GetPrivateProfileStringW(kSection, key, L"", text, 2, path.c_str()) > 0;
}

MainPlacement LoadMainPlacement(const std::wstring& path)
{
    MainPlacement placement = {};
    const wchar_t* const keys[] = {L"main_x", L"main_y", L"main_width", L"main_height"};
    // All four keys are looked for before any is read, so a partly stored rectangle is never mixed
    // with fallbacks; the early return leaves stored false and the numbers 0.
    for (const wchar_t* key : keys) {
        if (!HasKey(path, key))
            return placement;
    }
    placement.stored = true;
    placement.main_x = ReadInteger(path, L"main_x", 0);
    placement.main_y = ReadInteger(path, L"main_y", 0);
    placement.main_width = ReadInteger(path, L"main_width", 0);
    placement.main_height = ReadInteger(path, L"main_height", 0);
    KeepOnScreen(placement.main_x, placement.main_y, placement.main_width, placement.main_height);
    return placement;
}

Settings LoadSettings(const std::wstring& path)
{
    Settings settings;
    // The key names differ from the field names and must match those in WriteSettings. The
    // fallbacks repeat the defaults of Settings, so a default changed there has to change here
    // too.
    settings.imageSizePage = ReadFlag(path, L"size");
    settings.landscape = ReadFlag(path, L"yoko");
    settings.margin = ReadFlag(path, L"yohaku");
    settings.alignTop = ReadFlag(path, L"ue");
    settings.noEnlarge = ReadFlag(path, L"noZoom");
    settings.quality = ReadInteger(path, L"quality", 90);
    settings.lossless = ReadFlag(path, L"lossless");
    settings.pageFromResolution = ReadFlag(path, L"dpi");
    settings.paper = ReadPaper(path);
    settings.maxDpi = ReadMaxDpi(path);
    settings.rightToLeft = ReadFlag(path, L"r2l");
    settings.spread = ReadFlag(path, L"spread");
    settings.outlineByFolder = ReadFlag(path, L"outline", true);
    return settings;
}

ViewSettings LoadViewSettings(const std::wstring& path)
{
    ViewSettings view;
    view.view = _wcsicmp(ReadText(path, L"view", L"list").c_str(), L"grid") == 0
                    ? EntryView::Grid : EntryView::Names;
    // The clamp follows the read, so it also covers text that is no number: that reads as 0 and
    // becomes 64, while 1000 becomes 256.
    view.thumbSize = std::clamp(ReadInteger(path, L"thumb_size", 160), 64, 256);
    return view;
}

void SaveViewSettings(const std::wstring& path, const ViewSettings& view)
{
    if (!HasSettingsFile(path))
        return;
    WriteText(path, L"view", view.view == EntryView::Grid ? L"grid" : L"list");
    WriteInteger(path, L"thumb_size", view.thumbSize);
}

// The keys go in the order x, y, width, height, the form the loaders read. The edges 100, 50, 900,
// 650 are stored as 100, 50, 800, 600.
static void WriteRectangle(const std::wstring& path, const wchar_t* const keys[4], const RECT& rect)
{
    WriteInteger(path, keys[0], rect.left);
    WriteInteger(path, keys[1], rect.top);
    WriteInteger(path, keys[2], rect.right - rect.left);
    WriteInteger(path, keys[3], rect.bottom - rect.top);
}

// The order of the writes is the order of the keys in a new file.
static void WriteSettings(const std::wstring& path, const RECT& previewNormal,
                          const RECT* mainNormal, const Settings& settings)
{
    if (!HasSettingsFile(path))
        return;
    static const wchar_t* const previewKeys[4] = {L"preview_x", L"preview_y", L"preview_width",
                                                  L"preview_height"};
    static const wchar_t* const mainKeys[4] = {L"main_x", L"main_y", L"main_width", L"main_height"};
    WriteRectangle(path, previewKeys, previewNormal);
    if (mainNormal)
        WriteRectangle(path, mainKeys, *mainNormal);

    WriteFlag(path, L"size", settings.imageSizePage);
    WriteFlag(path, L"yoko", settings.landscape);
    WriteFlag(path, L"yohaku", settings.margin);
    WriteFlag(path, L"ue", settings.alignTop);
    WriteFlag(path, L"noZoom", settings.noEnlarge);
    WriteInteger(path, L"quality", settings.quality);
    WriteFlag(path, L"lossless", settings.lossless);
    WriteFlag(path, L"dpi", settings.pageFromResolution);
    WriteText(path, L"paper", PaperKey(settings.paper));
    WriteInteger(path, L"max_dpi", settings.maxDpi);
    WriteFlag(path, L"r2l", settings.rightToLeft);
    WriteFlag(path, L"spread", settings.spread);
    WriteFlag(path, L"outline", settings.outlineByFolder);
}

// With no main rectangle its four keys are not written, so values already in the file stay as they
// are.
void SaveSettings(const std::wstring& path, const RECT& previewNormal, const Settings& settings)
{
    WriteSettings(path, previewNormal, nullptr, settings);
}

void SaveSettings(const std::wstring& path, const RECT& previewNormal, const RECT& mainNormal,
                  const Settings& settings)
{
    WriteSettings(path, previewNormal, &mainNormal, settings);
}
