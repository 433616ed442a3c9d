// The settings file through the platform's own profile functions, in a temporary
// folder, with a real (hidden) preview window from the program's template.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource.h"
#include "settings/settings_file.h"
#include "tests/common/page_flags.h"

// In the namespace of Settings, where the test macros look for them.
static bool operator==(const Settings& a, const Settings& b)
{
    return a.imageSizePage == b.imageSizePage && a.landscape == b.landscape &&
           a.margin == b.margin && a.alignTop == b.alignTop && a.noEnlarge == b.noEnlarge &&
           a.quality == b.quality && a.lossless == b.lossless &&
           a.pageFromResolution == b.pageFromResolution && a.paper == b.paper &&
           a.maxDpi == b.maxDpi && a.rightToLeft == b.rightToLeft && a.spread == b.spread &&
           a.outlineByFolder == b.outlineByFolder;
}

static std::ostream& operator<<(std::ostream& out, const Settings& s)
{
    return out << "imageSizePage " << s.imageSizePage << " landscape " << s.landscape
               << " margin " << s.margin << " alignTop " << s.alignTop << " noEnlarge "
               << s.noEnlarge << " quality " << s.quality << " lossless " << s.lossless
               << " pageFromResolution " << s.pageFromResolution;
}

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The section's keys in file order, values without the blanks around them: Wine
// drops the leading blank that Windows keeps, and the readers skip it anyway.
Keys SectionKeys(const std::string& text, const std::string& section)
{
    Keys keys;
    std::istringstream lines(text);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inside || equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        keys.emplace_back(line.substr(0, equals), value);
    }
    return keys;
}

std::vector<std::string> KeyNames(const Keys& keys)
{
    std::vector<std::string> names;
    for (const auto& key : keys)
        names.push_back(key.first);
    return names;
}

const std::vector<std::string> TableOrder = {
    "preview_x", "preview_y", "preview_width", "preview_height", "size",    "yoko",
    "yohaku",    "ue",        "noZoom",        "quality",        "lossless", "dpi",
    "paper",     "max_dpi",   "r2l",           "spread",         "outline"};

struct Snapshot {
    PreviewPlacement placement;
    Settings settings;
};

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int counter = 0;
        folder_ = std::wstring(temp) + L"qw_settings_" + std::to_wstring(GetCurrentProcessId()) +
                  L"_" + std::to_wstring(++counter);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        file_ = folder_ + L"\\Quirewick.ini";
        settings_ = Settings{};

        preview_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PREVIEW),
                                      nullptr, InertDialogProc, 0);
        ASSERT_NE(preview_, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(preview_);
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());
        settings_ = Settings{};
    }

    void WriteText(const std::string& text) const
    {
        std::ofstream out(file_.c_str(), std::ios::binary);
        out << text;
    }

    std::string ReadText() const
    {
        std::ifstream in(file_.c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void PlacePreview(int x, int y, int width, int height) const
    {
        SetWindowPos(preview_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // What the next start would see.
    Snapshot Reload() const
    {
        Snapshot snapshot;
        snapshot.placement = LoadPreviewPlacement(file_);
        snapshot.settings = LoadSettings(file_);
        return snapshot;
    }

    // Writes the preview window's normal rectangle and settings_, as the close does.
    void Save() const
    {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        GetWindowPlacement(preview_, &placement);
        SaveSettings(file_, placement.rcNormalPosition, settings_);
    }

    std::wstring folder_;
    std::wstring file_;
    HWND preview_ = nullptr;
    Settings settings_;
};

void ExpectPlacement(const PreviewPlacement& placement, int x, int y, int width, int height)
{
    EXPECT_EQ(placement.preview_x, x);
    EXPECT_EQ(placement.preview_y, y);
    EXPECT_EQ(placement.preview_width, width);
    EXPECT_EQ(placement.preview_height, height);
}

TEST_F(SettingsFileTest, WithoutAFileEverythingTakesItsDefault)
{
    const Snapshot loaded = Reload();
    ExpectPlacement(loaded.placement, 10, 10, 320, 180);
    EXPECT_EQ(loaded.settings, (PageFlags({}, 90)));
    EXPECT_EQ(GetFileAttributesW(file_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFileTest, FirstSaveWritesTheTwelveKeysInOrder)
{
    const Snapshot defaults = Reload();
    PlacePreview(defaults.placement.preview_x, defaults.placement.preview_y,
                 defaults.placement.preview_width, defaults.placement.preview_height);
    Save();

    const std::string text = ReadText();
    EXPECT_EQ(text.rfind("[SystemSetting]", 0), 0u) << text;
    const Keys expected = {{"preview_x", "10"}, {"preview_y", "10"}, {"preview_width", "320"},
                           {"preview_height", "180"}, {"size", "OFF"}, {"yoko", "OFF"},
                           {"yohaku", "OFF"}, {"ue", "OFF"}, {"noZoom", "OFF"},
                           {"quality", "90"}, {"lossless", "OFF"}, {"dpi", "OFF"},
                           {"paper", "A4"}, {"max_dpi", "0"}, {"r2l", "OFF"},
                           {"spread", "OFF"}, {"outline", "ON"}};
    EXPECT_EQ(SectionKeys(text, "SystemSetting"), expected) << text;
}

struct FlagCase {
    const char* text;
    int value;
};

void PrintTo(const FlagCase& row, std::ostream* out)
{
    *out << '"' << row.text << '"';
}

class FlagTextTest : public SettingsFileTest, public testing::WithParamInterface<FlagCase> {};

// Every flag key gets the same text, so a misspelt key shows as a wrong field.
TEST_P(FlagTextTest, OnlyOnInAnyCaseReadsAsSet)
{
    const std::string text = GetParam().text;
    WriteText("[SystemSetting]\r\nsize=" + text + "\r\nyoko=" + text + "\r\nyohaku=" + text +
              "\r\nue=" + text + "\r\nnoZoom=" + text + "\r\nlossless=" + text + "\r\ndpi=" +
              text + "\r\n");
    const Settings expected =
        GetParam().value == 1
            ? PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::margin,
                         &Settings::alignTop, &Settings::noEnlarge, &Settings::lossless,
                         &Settings::pageFromResolution})
            : PageFlags({});
    EXPECT_EQ(Reload().settings, expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, FlagTextTest,
                         testing::Values(FlagCase{"on", 1}, FlagCase{"On", 1}, FlagCase{"ON", 1},
                                         FlagCase{"1", 0}, FlagCase{"yes", 0},
                                         FlagCase{"TRUE", 0}, FlagCase{"", 0},
                                         FlagCase{"OFF", 0}));

struct RoundTripCase {
    const char* name;
    int x, y, width, height;
    Settings settings;
    const char* xText; // preview_x as the file holds it
};

void PrintTo(const RoundTripCase& row, std::ostream* out)
{
    *out << row.name;
}

class RoundTripTest : public SettingsFileTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, SavedValuesComeBackUnchanged)
{
    const RoundTripCase& row = GetParam();
    PlacePreview(row.x, row.y, row.width, row.height);
    settings_ = row.settings;
    Save();

    const Snapshot loaded = Reload();
    ExpectPlacement(loaded.placement, row.x, row.y, row.width, row.height);
    EXPECT_EQ(loaded.settings, row.settings);
    const Keys keys = SectionKeys(ReadText(), "SystemSetting");
    EXPECT_EQ(KeyNames(keys), TableOrder);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front().second, row.xText);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundTripTest,
    testing::Values(
        // Left of the primary screen, with a quality above 100.
        RoundTripCase{"left_of_screen", -300, 25, 400, 250, PageFlags({&Settings::imageSizePage, &Settings::margin, &Settings::noEnlarge}, 150), "-300"},
        RoundTripCase{"negative_quality", -5, -40, 200, 120, PageFlags({&Settings::landscape, &Settings::alignTop}, -5), "-5"},
        RoundTripCase{"all_flags_set", 1200, 700, 640, 480, PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::margin, &Settings::alignTop, &Settings::noEnlarge, &Settings::lossless, &Settings::pageFromResolution}, 90), "1200"},
        RoundTripCase{"lossless_without_image_size", 30, 40, 300, 200, PageFlags({&Settings::lossless, &Settings::margin}, 80), "30"},
        // Stored while the image-size page is off, as the dialog stores it.
        RoundTripCase{"resolution_without_image_size", 30, 40, 300, 200, PageFlags({&Settings::pageFromResolution}, 90), "30"}));

struct FlagKeyCase {
    const char* key;
    bool Settings::*field;
};

void PrintTo(const FlagKeyCase& row, std::ostream* out)
{
    *out << row.key;
}

class FlagKeyTest : public SettingsFileTest, public testing::WithParamInterface<FlagKeyCase> {};

// A key read as another flag, or written under another's name, shows here: one key
// ON, every other flag as it is by default (OFF, but for the bookmarks' ON), read and
// then written back.
TEST_P(FlagKeyTest, EachKeyHoldsItsOwnFlag)
{
    const FlagKeyCase& row = GetParam();
    WriteText(std::string("[SystemSetting]\r\n") + row.key + "=ON\r\n");
    EXPECT_EQ(Reload().settings, PageFlags({row.field}));

    DeleteFileW(file_.c_str());
    settings_ = PageFlags({row.field});
    Save();
    int flagKeys = 0;
    for (const auto& key : SectionKeys(ReadText(), "SystemSetting")) {
        if (key.second != "ON" && key.second != "OFF")
            continue;
        ++flagKeys;
        const bool on = key.first == row.key || key.first == "outline";
        EXPECT_EQ(key.second, on ? "ON" : "OFF") << key.first;
    }
    EXPECT_EQ(flagKeys, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FlagKeyTest,
    testing::Values(FlagKeyCase{"size", &Settings::imageSizePage},
                    FlagKeyCase{"yoko", &Settings::landscape},
                    FlagKeyCase{"yohaku", &Settings::margin}, FlagKeyCase{"ue", &Settings::alignTop},
                    FlagKeyCase{"noZoom", &Settings::noEnlarge},
                    FlagKeyCase{"lossless", &Settings::lossless},
                    FlagKeyCase{"dpi", &Settings::pageFromResolution},
                    FlagKeyCase{"r2l", &Settings::rightToLeft},
                    FlagKeyCase{"spread", &Settings::spread}));

// Keys the file already holds stay where they are; only missing ones are appended,
// in the table's order, and what is not ours is left alone.
TEST_F(SettingsFileTest, KeysAlreadyInTheFileKeepTheirPlaces)
{
    WriteText("[Other]\r\npreview_x=999\r\n"
              "[SystemSetting]\r\nquality= 70\r\nextra=keep\r\nue=ON\r\npreview_x= 3\r\n");
    const Snapshot before = Reload();
    EXPECT_EQ(before.settings, (PageFlags({&Settings::alignTop}, 70)));
    EXPECT_EQ(before.placement.preview_x, 3);

    PlacePreview(40, 50, 300, 200);
    settings_ = PageFlags({&Settings::landscape}, 55);
    Save();

    const std::string text = ReadText();
    const Keys expected = {{"quality", "55"},      {"extra", "keep"},          {"ue", "OFF"},
                           {"preview_x", "40"},    {"preview_y", "50"},        {"preview_width", "300"},
                           {"preview_height", "200"}, {"size", "OFF"},         {"yoko", "ON"},
                           {"yohaku", "OFF"},      {"noZoom", "OFF"},          {"lossless", "OFF"},
                           {"dpi", "OFF"},         {"paper", "A4"},            {"max_dpi", "0"},
                           {"r2l", "OFF"},         {"spread", "OFF"},          {"outline", "ON"}};
    EXPECT_EQ(SectionKeys(text, "SystemSetting"), expected) << text;
    EXPECT_EQ(SectionKeys(text, "Other"), (Keys{{"preview_x", "999"}})) << text;
    const Snapshot after = Reload();
    ExpectPlacement(after.placement, 40, 50, 300, 200);
    EXPECT_EQ(after.settings, (PageFlags({&Settings::landscape}, 55)));
}

// The main window's rectangle goes right after the preview's in a new file, and comes
// back as it was saved.
TEST_F(SettingsFileTest, MainRectangleIsSavedBesideThePreviewsAndComesBack)
{
    PlacePreview(40, 50, 300, 200);
    const RECT main = {120, 90, 120 + 520, 90 + 430};
    SaveSettings(file_, {40, 50, 340, 250}, main, settings_);
    const Keys keys = SectionKeys(ReadText(), "SystemSetting");
    const std::vector<std::string> expected = {
        "preview_x", "preview_y", "preview_width", "preview_height", "main_x", "main_y",
        "main_width", "main_height", "size", "yoko", "yohaku", "ue", "noZoom", "quality",
        "lossless", "dpi", "paper", "max_dpi", "r2l", "spread", "outline"};
    EXPECT_EQ(KeyNames(keys), expected);
    const MainPlacement loaded = LoadMainPlacement(file_);
    EXPECT_TRUE(loaded.stored);
    EXPECT_EQ(loaded.main_x, 120);
    EXPECT_EQ(loaded.main_y, 90);
    EXPECT_EQ(loaded.main_width, 520);
    EXPECT_EQ(loaded.main_height, 430);
    // The preview's keys are as the save without the main window writes them.
    ExpectPlacement(Reload().placement, 40, 50, 300, 200);
}

struct MainKeysCase {
    const char* name;
    const char* keys;     // the section's lines
    bool stored;
};

void PrintTo(const MainKeysCase& row, std::ostream* out)
{
    *out << row.name;
}

class MainKeysTest : public SettingsFileTest, public testing::WithParamInterface<MainKeysCase> {};

// Only all four keys make a stored rectangle; a file of the ten keys alone has none.
TEST_P(MainKeysTest, AllFourKeysOrNone)
{
    WriteText(std::string("[SystemSetting]\r\n") + GetParam().keys);
    EXPECT_EQ(LoadMainPlacement(file_).stored, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MainKeysTest,
    testing::Values(
        MainKeysCase{"all_four", "main_x= 1\r\nmain_y= 2\r\nmain_width= 300\r\nmain_height= 200\r\n", true},
        MainKeysCase{"height_missing", "main_x= 1\r\nmain_y= 2\r\nmain_width= 300\r\n", false},
        MainKeysCase{"width_empty", "main_x= 1\r\nmain_y= 2\r\nmain_width=\r\nmain_height= 200\r\n", false},
        MainKeysCase{"ten_keys_only", "preview_x= 10\r\npreview_y= 10\r\npreview_width= 320\r\n"
                                      "preview_height= 180\r\nsize=OFF\r\nquality= 90\r\n", false}));

// A rectangle left on a monitor that is gone comes onto the nearest work area.
TEST_F(SettingsFileTest, MainRectangleOnNoMonitorComesOnScreen)
{
    WriteText("[SystemSetting]\r\nmain_x= -4000\r\nmain_y= 300\r\nmain_width= 500\r\n"
              "main_height= 400\r\n");
    const MainPlacement loaded = LoadMainPlacement(file_);
    ASSERT_TRUE(loaded.stored);
    const RECT placed = {loaded.main_x, loaded.main_y, loaded.main_x + loaded.main_width,
                         loaded.main_y + loaded.main_height};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&placed, MONITOR_DEFAULTTONULL), &monitor));
    RECT inside = {};
    IntersectRect(&inside, &placed, &monitor.rcWork);
    EXPECT_TRUE(EqualRect(&inside, &placed));
    EXPECT_EQ(loaded.main_width, 500);
    EXPECT_EQ(loaded.main_height, 400);
}

// The settings file lies beside the executable and bears its base name.
TEST(SettingsPathTest, IsTheExecutablePathWithTheIniExtension)
{
    wchar_t executable[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, executable, MAX_PATH), 4u);
    std::wstring expected = executable;
    ASSERT_EQ(expected.substr(expected.size() - 4), L".exe");
    expected.replace(expected.size() - 4, 4, L".ini");

    EXPECT_EQ(Narrow(SettingsPathBesideExe()), Narrow(expected));
}

} // namespace
