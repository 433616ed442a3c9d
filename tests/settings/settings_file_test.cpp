// The settings file through the platform's own profile functions, in a temporary
// folder, with a real (hidden) preview window from the program's template.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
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
    // Settings are compared field by field, so a new field has to be added here too; one left out
    // would let a save or a load lose it while the tests still pass.
    return a.imageSizePage == b.imageSizePage && a.landscape == b.landscape &&
           a.margin == b.margin && a.alignTop == b.alignTop && a.noEnlarge == b.noEnlarge &&
           a.quality == b.quality && a.lossless == b.lossless &&
           a.pageFromResolution == b.pageFromResolution && a.paper == b.paper &&
           a.maxDpi == b.maxDpi && a.rightToLeft == b.rightToLeft && a.spread == b.spread &&
           a.outlineByFolder == b.outlineByFolder;
}

// googletest picks this up to print both sides of a failed EXPECT_EQ; a field missing here would
// leave a mismatch that the message doesn't show.
static std::ostream& operator<<(std::ostream& out, const Settings& s)
{
    return out << "imageSizePage " << s.imageSizePage << " landscape " << s.landscape
               << " margin " << s.margin << " alignTop " << s.alignTop << " noEnlarge "
               << s.noEnlarge << " quality " << s.quality << " lossless " << s.lossless
               << " pageFromResolution " << s.pageFromResolution << " paper "
               << int(s.paper) << " maxDpi " << s.maxDpi << " rightToLeft " << s.rightToLeft
               << " spread " << s.spread << " outlineByFolder " << s.outlineByFolder;
}

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// FALSE for every message leaves the handling to the dialog manager's defaults, so the window
// holds a position and size and none of the program's own behaviour runs.
INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Each wchar_t is cut to one char, so only ASCII text comes through unchanged.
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
    // Lines ahead of the first header belong to no section and are skipped.
    bool inside = false;
    while (std::getline(lines, line)) {
        // The text was read in binary and getline removes only the \n. With the \r left on, no
        // header would equal "[SystemSetting]" and every value would end in it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Any header sets the state anew, so the next section's keys are not taken for this
            // one's. The name must match exactly, case included.
            inside = line == "[" + section + "]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inside || equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        // " 90" becomes "90". For a value of blanks only, the first erase gets npos as its count
        // and empties the string; the second search then finds nothing, npos + 1 wraps to 0, and
        // erasing from 0 in an empty string is harmless.
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        // Repeated keys are all kept, so a test can notice a key that was written twice.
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

// The keys of a new file saved without a main window rectangle; with one, main_x to main_height
// come between preview_height and size.
const std::vector<std::string> TableOrder = {
    "preview_x", "preview_y", "preview_width", "preview_height", "size",    "yoko",
    "yohaku",    "ue",        "noZoom",        "quality",        "lossless", "dpi",
    "paper",     "max_dpi",   "r2l",           "spread",         "outline"};

// The flag keys, each with its field.
struct FlagKeyCase {
    const char* key;
    // A pointer to member lets a loop set or clear the flag in any Settings with settings.*field.
    bool Settings::*field;
};
// Only the keys that hold ON or OFF. The preview rectangle, quality, paper and max_dpi take other
// values and are tested on their own.
const FlagKeyCase FlagKeys[] = {
    {"size", &Settings::imageSizePage},     {"yoko", &Settings::landscape},
    {"yohaku", &Settings::margin},          {"ue", &Settings::alignTop},
    {"noZoom", &Settings::noEnlarge},       {"lossless", &Settings::lossless},
    {"dpi", &Settings::pageFromResolution}, {"r2l", &Settings::rightToLeft},
    {"spread", &Settings::spread},          {"outline", &Settings::outlineByFolder},
};

// Every flag off, bookmarks by folder too, which are on by default.
Settings NoFlags(int quality = 90)
{
    Settings settings = PageFlags({}, quality);
    settings.outlineByFolder = false;
    return settings;
}

// Starts from every flag off, so bookmarks by folder are on only if listed; PageFlags leaves them
// on. The two are not interchangeable in an expected value.
Settings WithFlags(std::initializer_list<bool Settings::*> on, PaperSize paper, int maxDpi,
                   int quality = 90)
{
    Settings settings = NoFlags(quality);
    for (bool Settings::*flag : on)
        settings.*flag = true;
    settings.paper = paper;
    settings.maxDpi = maxDpi;
    return settings;
}

// Both halves of the file as read in one go, so a test can check the window and the settings of
// the same save.
struct Snapshot {
    PreviewPlacement placement;
    Settings settings;
};

// Gives each test a folder, a settings file path and a preview window of its own. A test writes
// the file as text or fills settings_ and calls Save, then checks what Reload or ReadText returns.
class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The counter separates the tests within one run, the process id separates runs going on
        // at the same time; the static is shared by all the fixtures derived from this one.
        static int counter = 0;
        folder_ = std::wstring(temp) + L"qw_settings_" + std::to_wstring(GetCurrentProcessId()) +
                  L"_" + std::to_wstring(++counter);
        // CreateDirectoryW fails if the folder exists, so a test stops here rather than read a
        // file left by an earlier run.
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        // Only the path is made; the file appears with the first write. It has to be a full path,
        // as the profile functions look for a bare name in the Windows folder.
        file_ = folder_ + L"\\Quirewick.ini";
        settings_ = Settings{};

        // The template comes from the running executable, so the test program must link the
        // resource that holds IDD_PREVIEW. The call returns at once and the window lives until
        // TearDown.
        preview_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PREVIEW),
                                      nullptr, InertDialogProc, 0);
        ASSERT_NE(preview_, nullptr);
    }

    void TearDown() override
    {
        // googletest runs this even when an ASSERT in SetUp failed, so the window or the file may
        // not exist; these calls then just fail. The file goes before the folder, because
        // RemoveDirectoryW removes only an empty one.
        DestroyWindow(preview_);
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());
        settings_ = Settings{};
    }

    void WriteText(const std::string& text) const
    {
        // Binary keeps the \r\n of the test strings as written. Opening truncates, so the file
        // holds just this text.
        std::ofstream out(file_.c_str(), std::ios::binary);
        out << text;
    }

    std::string ReadText() const
    {
        // A file that doesn't exist gives an empty string, which then fails the comparison in the
        // test.
        std::ifstream in(file_.c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void PlacePreview(int x, int y, int width, int height) const
    {
        // Neither flag shows or activates the window, so a test can move it without taking the
        // focus.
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
        // GetWindowPlacement fails unless length is set beforehand, and the rectangle saved would
        // stay all zero.
        placement.length = sizeof(placement);
        GetWindowPlacement(preview_, &placement);
        SaveSettings(file_, placement.rcNormalPosition, settings_);
    }

    std::wstring folder_;
    std::wstring file_;
    HWND preview_ = nullptr;
    // What Save writes; a test assigns it first, otherwise the defaults go into the file.
    Settings settings_;
};

// EXPECT rather than ASSERT, so a wrong placement reports all of its wrong numbers at once.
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
    // Loading must not create the file; only a save does.
    EXPECT_EQ(GetFileAttributesW(file_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFileTest, FirstSaveWritesTheSeventeenKeysInOrder)
{
    // The window is put where the defaults say, since Save takes the rectangle from the window
    // itself. That is how 10, 10, 320 and 180 reach the file.
    const Snapshot defaults = Reload();
    PlacePreview(defaults.placement.preview_x, defaults.placement.preview_y,
                 defaults.placement.preview_width, defaults.placement.preview_height);
    Save();

    const std::string text = ReadText();
    // rfind with position 0 matches only at the very start, so nothing may come before the section
    // header.
    EXPECT_EQ(text.rfind("[SystemSetting]", 0), 0u) << text;
    const Keys expected = {{"preview_x", "10"}, {"preview_y", "10"}, {"preview_width", "320"},
                           {"preview_height", "180"}, {"size", "OFF"}, {"yoko", "OFF"},
                           {"yohaku", "OFF"}, {"ue", "OFF"}, {"noZoom", "OFF"},
                           {"quality", "90"}, {"lossless", "OFF"}, {"dpi", "OFF"},
                           {"paper", "A4"}, {"max_dpi", "0"}, {"r2l", "OFF"},
                           {"spread", "OFF"}, {"outline", "ON"}};
    EXPECT_EQ(SectionKeys(text, "SystemSetting"), expected) << text;
}

// A file from before the paper, the resolution and the book's keys gives the pages it
// gave: A4, the pictures as they are, no binding or spread; bookmarks by folder on.
TEST_F(SettingsFileTest, FileWithoutTheNewerKeysReadsThemAsTheirDefaults)
{
    // Twelve keys, ending with dpi; paper, max_dpi, r2l, spread and outline are the five left out.
    WriteText("[SystemSetting]\r\npreview_x= 10\r\npreview_y= 10\r\npreview_width= 320\r\n"
              "preview_height= 180\r\nsize=OFF\r\nyoko=ON\r\nyohaku=ON\r\nue=OFF\r\n"
              "noZoom=OFF\r\nquality= 85\r\nlossless=OFF\r\ndpi=OFF\r\n");
    const Settings loaded = Reload().settings;
    EXPECT_EQ(loaded, (PageFlags({&Settings::landscape, &Settings::margin}, 85)));
    EXPECT_EQ(loaded.paper, PaperSize::A4);
    EXPECT_EQ(loaded.maxDpi, 0);
    EXPECT_FALSE(loaded.rightToLeft);
    EXPECT_FALSE(loaded.spread);
    EXPECT_TRUE(loaded.outlineByFolder);
}

struct PaperCase {
    const char* text;   // as the file holds it
    PaperSize paper;
    const char* saved;  // as a save writes it back
};

// googletest finds PrintTo by the argument's type, so it stays in the same namespace as the
// struct. It shows the case as its text instead of raw bytes.
void PrintTo(const PaperCase& row, std::ostream* out)
{
    *out << '"' << row.text << '"';
}

class PaperKeyTest : public SettingsFileTest, public testing::WithParamInterface<PaperCase> {};

TEST_P(PaperKeyTest, ReadsItsPaperAndWritesItBack)
{
    const PaperCase& row = GetParam();
    WriteText(std::string("[SystemSetting]\r\npaper=") + row.text + "\r\n");
    const Settings loaded = Reload().settings;
    EXPECT_EQ(loaded.paper, row.paper);

    // Without this the old paper line would still be in the file, and a save that skipped the key
    // could pass.
    DeleteFileW(file_.c_str());
    settings_ = loaded;
    Save();
    const Keys keys = SectionKeys(ReadText(), "SystemSetting");
    // Exactly one paper key with the exact spelling of a save: the text b5 loads as B5 and must
    // come back as "B5", not as it was typed.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), Keys::value_type("paper", row.saved)), 1);
    EXPECT_EQ(Reload().settings.paper, row.paper);
}

// The file's name for L2 is "2L", as an enumerator can't begin with a digit. The file's spelling
// counts, which is why the text "L2" is among the unknown names below.
INSTANTIATE_TEST_SUITE_P(
    Papers, PaperKeyTest,
    testing::Values(PaperCase{"A3", PaperSize::A3, "A3"}, PaperCase{"A4", PaperSize::A4, "A4"},
                    PaperCase{"A5", PaperSize::A5, "A5"}, PaperCase{"B4", PaperSize::B4, "B4"},
                    PaperCase{"B5", PaperSize::B5, "B5"},
                    PaperCase{"hagaki", PaperSize::Hagaki, "hagaki"},
                    PaperCase{"L", PaperSize::L, "L"}, PaperCase{"2L", PaperSize::L2, "2L"},
                    PaperCase{"Letter", PaperSize::Letter, "Letter"},
                    PaperCase{"Legal", PaperSize::Legal, "Legal"},
                    // The names in another case, as a hand may type them.
                    PaperCase{"b5", PaperSize::B5, "B5"},
                    PaperCase{"HAGAKI", PaperSize::Hagaki, "hagaki"},
                    PaperCase{"2l", PaperSize::L2, "2L"}));

// A value that names no paper is A4, written back as A4.
INSTANTIATE_TEST_SUITE_P(
    Unknown, PaperKeyTest,
    testing::Values(PaperCase{"", PaperSize::A4, "A4"}, PaperCase{"A6", PaperSize::A4, "A4"},
                    PaperCase{"L2", PaperSize::A4, "A4"},
                    PaperCase{"\xEF\xBC\xA1\xEF\xBC\x93", PaperSize::A4, "A4"},   // full-width A3
                    PaperCase{"Letters", PaperSize::A4, "A4"},
                    PaperCase{"はがき", PaperSize::A4, "A4"},
                    PaperCase{"3", PaperSize::A4, "A4"}));

TEST_F(SettingsFileTest, MissingPaperIsA4)
{
    // The only paper key lies in another section, so a reader that ignored the sections would
    // return A3.
    WriteText("[SystemSetting]\r\nyoko=ON\r\n[Other]\r\npaper=A3\r\n");
    EXPECT_EQ(Reload().settings.paper, PaperSize::A4);
}

// A key's text as the file holds it, and the value it is read as.
struct TextCase {
    const char* text;
    // A resolution in MaxDpiKeyTest; in FlagTextTest 1 stands for a flag that is set and 0 for one
    // that is not.
    int value;
};

void PrintTo(const TextCase& row, std::ostream* out)
{
    *out << '"' << row.text << '"';
}

class MaxDpiKeyTest : public SettingsFileTest, public testing::WithParamInterface<TextCase> {};

// The resolutions the dialog offers read back; anything else keeps the pictures as
// they are.
TEST_P(MaxDpiKeyTest, ReadsAnOfferedResolutionOnly)
{
    WriteText(std::string("[SystemSetting]\r\nmax_dpi=") + GetParam().text + "\r\n");
    EXPECT_EQ(Reload().settings.maxDpi, GetParam().value);
}

// 72, 600 and -150 are numbers but not offered, and abc and the empty text are no numbers; all
// five read as 0. A blank before an offered value does no harm.
INSTANTIATE_TEST_SUITE_P(
    Values, MaxDpiKeyTest,
    testing::Values(TextCase{" 300", 300}, TextCase{"200", 200}, TextCase{" 150", 150},
                    TextCase{"100", 100}, TextCase{" 0", 0}, TextCase{"72", 0},
                    TextCase{"600", 0}, TextCase{"-150", 0}, TextCase{"abc", 0},
                    TextCase{"", 0}));

class FlagTextTest : public SettingsFileTest, public testing::WithParamInterface<TextCase> {};

// Every flag key gets the same text, so a misspelt key shows as a wrong field.
TEST_P(FlagTextTest, OnlyOnInAnyCaseReadsAsSet)
{
    const std::string text = GetParam().text;
    std::string file = "[SystemSetting]\r\n";
    // The file has no quality, paper or max_dpi key, so those fields must come back as the
    // defaults that NoFlags carries, quality 90 among them.
    Settings expected = NoFlags();
    for (const FlagKeyCase& flag : FlagKeys) {
        file += std::string(flag.key) + "=" + text + "\r\n";
        // This holds for outline as well: a key that is present but empty or unknown reads as off,
        // although a missing outline key reads as on.
        expected.*flag.field = GetParam().value == 1;
    }
    WriteText(file);
    EXPECT_EQ(Reload().settings, expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, FlagTextTest,
                         testing::Values(TextCase{"on", 1}, TextCase{"On", 1}, TextCase{"ON", 1},
                                         TextCase{"1", 0}, TextCase{"yes", 0},
                                         TextCase{"TRUE", 0}, TextCase{"", 0},
                                         TextCase{"OFF", 0}));

struct RoundTripCase {
    const char* name;
    int x, y, width, height;
    Settings settings;
    // Checked against the text itself, so that a wrong writer and a reader wrong in the same way
    // can't cancel out.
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
    // Save reads both the window and settings_, so the two are set before it.
    PlacePreview(row.x, row.y, row.width, row.height);
    settings_ = row.settings;
    Save();

    const Snapshot loaded = Reload();
    ExpectPlacement(loaded.placement, row.x, row.y, row.width, row.height);
    EXPECT_EQ(loaded.settings, row.settings);
    const Keys keys = SectionKeys(ReadText(), "SystemSetting");
    // The file is new here, so its keys must stand in the table's order with none extra or
    // missing.
    EXPECT_EQ(KeyNames(keys), TableOrder);
    // front() on an empty vector is undefined, so the test stops here if the section has no keys.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front().second, row.xText);
}

// Qualities of 150 and -5 must come back as they are, so neither save nor load may clamp them. The
// cases made with PageFlags also expect bookmarks by folder on, those made with WithFlags only
// where it is listed.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundTripTest,
    testing::Values(
        // Left of the primary screen, with a quality above 100.
        RoundTripCase{"left_of_screen", -300, 25, 400, 250, PageFlags({&Settings::imageSizePage, &Settings::margin, &Settings::noEnlarge}, 150), "-300"},
        RoundTripCase{"negative_quality", -5, -40, 200, 120, PageFlags({&Settings::landscape, &Settings::alignTop}, -5), "-5"},
        RoundTripCase{"all_flags_set", 1200, 700, 640, 480, WithFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::margin, &Settings::alignTop, &Settings::noEnlarge, &Settings::lossless, &Settings::pageFromResolution, &Settings::rightToLeft, &Settings::spread, &Settings::outlineByFolder}, PaperSize::Legal, 100), "1200"},
        RoundTripCase{"lossless_without_image_size", 30, 40, 300, 200, PageFlags({&Settings::lossless, &Settings::margin}, 80), "30"},
        // Stored while the image-size page is off, as the dialog stores it.
        RoundTripCase{"resolution_without_image_size", 30, 40, 300, 200, PageFlags({&Settings::pageFromResolution}, 90), "30"},
        // Every flag off, bookmarks by folder too; a small paper and a limit.
        RoundTripCase{"no_flags_on_hagaki", 30, 40, 300, 200, WithFlags({}, PaperSize::Hagaki, 150), "30"},
        RoundTripCase{"book_on_b5", 30, 40, 300, 200, WithFlags({&Settings::rightToLeft, &Settings::spread}, PaperSize::B5, 300, 75), "30"},
        RoundTripCase{"album_on_2l", 30, 40, 300, 200, WithFlags({&Settings::landscape, &Settings::outlineByFolder}, PaperSize::L2, 200), "30"}));

void PrintTo(const FlagKeyCase& row, std::ostream* out)
{
    *out << row.key;
}

class FlagKeyTest : public SettingsFileTest, public testing::WithParamInterface<FlagKeyCase> {};

// A key read as another flag, or written under another's name, shows here: one key
// ON, every other flag key OFF, read and then written back.
TEST_P(FlagKeyTest, EachKeyHoldsItsOwnFlag)
{
    const FlagKeyCase& row = GetParam();
    std::string file = "[SystemSetting]\r\n";
    // The keys are compared as pointers, which works because the row is a copy of an entry of this
    // same table and points to the same literal. A row with a key from elsewhere would match
    // nothing.
    for (const FlagKeyCase& flag : FlagKeys)
        file += std::string(flag.key) + (flag.key == row.key ? "=ON\r\n" : "=OFF\r\n");
    WriteText(file);
    Settings expected = NoFlags();
    expected.*row.field = true;
    EXPECT_EQ(Reload().settings, expected);

    // The save has to write all the flags itself; lines left from the text above could hide a key
    // it doesn't write.
    DeleteFileW(file_.c_str());
    settings_ = expected;
    Save();
    int flagKeys = 0;
    // The flag keys are told by their values: numbers and the paper's name are passed over.
    for (const auto& key : SectionKeys(ReadText(), "SystemSetting")) {
        if (key.second != "ON" && key.second != "OFF")
            continue;
        ++flagKeys;
        EXPECT_EQ(key.second, key.first == row.key ? "ON" : "OFF") << key.first;
    }
    // Without the count, a flag that was not written, or written as some other text, would be
    // skipped above and go unnoticed.
    EXPECT_EQ(flagKeys, int(std::size(FlagKeys)));
}

INSTANTIATE_TEST_SUITE_P(Keys, FlagKeyTest, testing::ValuesIn(FlagKeys));

// Keys the file already holds stay where they are; only missing ones are appended,
// in the table's order, and what is not ours is left alone.
TEST_F(SettingsFileTest, KeysAlreadyInTheFileKeepTheirPlaces)
{
    // The other section comes first and holds a preview_x too, so a reader or writer that took the
    // first match in the file would get or change 999 instead of 3.
    WriteText("[Other]\r\npreview_x=999\r\n"
              "[SystemSetting]\r\nquality= 70\r\nextra=keep\r\nue=ON\r\npreview_x= 3\r\n");
    const Snapshot before = Reload();
    EXPECT_EQ(before.settings, (PageFlags({&Settings::alignTop}, 70)));
    EXPECT_EQ(before.placement.preview_x, 3);

    PlacePreview(40, 50, 300, 200);
    // Each value in the file changes: quality from 70 to 55, ue from ON to OFF and preview_x from
    // 3 to 40. A key left with its old text would show.
    settings_ = PageFlags({&Settings::landscape}, 55);
    Save();

    const std::string text = ReadText();
    // The first four keep the file's order with new values, extra untouched; the fourteen missing
    // keys follow in the table's order.
    const Keys expected = {{"quality", "55"},      {"extra", "keep"},          {"ue", "OFF"},
                           {"preview_x", "40"},    {"preview_y", "50"},        {"preview_width", "300"},
                           {"preview_height", "200"}, {"size", "OFF"},         {"yoko", "ON"},
                           {"yohaku", "OFF"},      {"noZoom", "OFF"},          {"lossless", "OFF"},
                           {"dpi", "OFF"},         {"paper", "A4"},            {"max_dpi", "0"},
                           {"r2l", "OFF"},         {"spread", "OFF"},          {"outline", "ON"}};
    EXPECT_EQ(SectionKeys(text, "SystemSetting"), expected) << text;
    // The outer parentheses keep the macro from splitting the braced list at its comma.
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
    // A RECT holds edges while the file holds sizes: right 640 and bottom 520 must be saved as a
    // width of 520 and a height of 430.
    const RECT main = {120, 90, 120 + 520, 90 + 430};
    SaveSettings(file_, {40, 50, 340, 250}, main, settings_);
    const Keys keys = SectionKeys(ReadText(), "SystemSetting");
    // TableOrder with the four main_ keys put in between preview_height and size.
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

// A key with nothing after the equals sign counts as missing, so width_empty has no stored
// rectangle either.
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
    // The rectangle spans -4000 to -3500, so the test relies on no monitor of the machine reaching
    // that far left.
    WriteText("[SystemSetting]\r\nmain_x= -4000\r\nmain_y= 300\r\nmain_width= 500\r\n"
              "main_height= 400\r\n");
    const MainPlacement loaded = LoadMainPlacement(file_);
    ASSERT_TRUE(loaded.stored);
    const RECT placed = {loaded.main_x, loaded.main_y, loaded.main_x + loaded.main_width,
                         loaded.main_y + loaded.main_height};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    // MONITOR_DEFAULTTONULL gives no monitor for a rectangle that touches none, and
    // GetMonitorInfoW then fails; a rectangle still off screen stops the test here.
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&placed, MONITOR_DEFAULTTONULL), &monitor));
    RECT inside = {};
    IntersectRect(&inside, &placed, &monitor.rcWork);
    // The part inside the work area equals the whole rectangle only if no edge sticks out.
    EXPECT_TRUE(EqualRect(&inside, &placed));
    // The rectangle is moved, not shrunk, which needs a work area of at least 500 by 400.
    EXPECT_EQ(loaded.main_width, 500);
    EXPECT_EQ(loaded.main_height, 400);
}

// The settings file lies beside the executable and bears its base name.
TEST(SettingsPathTest, IsTheExecutablePathWithTheIniExtension)
{
    wchar_t executable[MAX_PATH] = {};
    // More than four characters are needed for the substr and replace below; a failed call returns
    // 0 and stops here as well.
    ASSERT_GT(GetModuleFileNameW(nullptr, executable, MAX_PATH), 4u);
    std::wstring expected = executable;
    // The replacement swaps the last four characters blindly, so they must be the extension. A
    // path cut off at MAX_PATH would stop here too.
    ASSERT_EQ(expected.substr(expected.size() - 4), L".exe");
    expected.replace(expected.size() - 4, 4, L".ini");

    EXPECT_EQ(Narrow(SettingsPathBesideExe()), Narrow(expected));
}

} // namespace
