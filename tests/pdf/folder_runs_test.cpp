// The runs of a list's entries by folder, and the names of their PDFs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/folder_runs.h"

// Found by the comparisons gtest makes, as FolderRun's own are.
bool operator==(const FolderRun& a, const FolderRun& b)
{
    return a.first == b.first && a.count == b.count && a.name == b.name;
}

std::ostream& operator<<(std::ostream& stream, const FolderRun& run)
{
    return stream << "{" << run.first << ", " << run.count << ", " << run.name.size()
                  << " units}";
}

namespace {

struct SplitCase {
    const char* name;
    std::vector<std::wstring> paths;
    std::vector<FolderRun> runs;
};

const SplitCase kSplits[] = {
    {"empty", {}, {}},
    {"one_folder", {L"C:\\scans\\第1巻\\001.jpg", L"C:\\scans\\第1巻\\002.jpg"},
     {{0, 2, L"第1巻"}}},
    // A folder's entries apart in the list make a run each.
    {"folder_again",
     {L"C:\\s\\第1巻\\1.jpg", L"C:\\s\\第1巻\\2.jpg", L"C:\\s\\第2巻\\1.jpg", L"C:\\s\\第1巻\\3.jpg"},
     {{0, 2, L"第1巻"}, {2, 1, L"第2巻"}, {3, 1, L"第1巻"}}},
    // Windows names a folder in any case; the first entry's spelling names the run.
    {"case_aside", {L"C:\\trip\\Day1\\a.jpg", L"c:\\TRIP\\DAY1\\b.jpg"}, {{0, 2, L"Day1"}}},
    // The same name under other parents is another folder.
    {"same_name_elsewhere", {L"C:\\a\\第1巻\\1.jpg", L"C:\\b\\第1巻\\1.jpg"},
     {{0, 1, L"第1巻"}, {1, 1, L"第1巻"}}},
    {"subfolder", {L"C:\\a\\b.jpg", L"C:\\a\\b\\c.jpg", L"C:\\a\\bc.jpg"},
     {{0, 1, L"a"}, {1, 1, L"b"}, {2, 1, L"a"}}},
    {"emoji", {L"D:\\\U0001F4F7 旅行 2024\\a.jpg", L"D:\\\U0001F4F7 旅行 2024\\b.jpg"},
     {{0, 2, L"\U0001F4F7 旅行 2024"}}},
    {"drive_root", {L"D:\\a.jpg", L"D:\\b.jpg"}, {{0, 2, L"D:"}}},
    {"share_root", {L"\\\\server\\share\\a.jpg"}, {{0, 1, L"share"}}},
    {"long_path_form", {L"\\\\?\\C:\\x\\vol\\a.jpg", L"\\\\?\\C:\\x\\vol\\b.jpg"}, {{0, 2, L"vol"}}},
};

class FolderRunsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(FolderRunsTest, SplitsTheListIntoRunsOfOneFolder)
{
    std::vector<SourceEntry> entries;
    for (const std::wstring& path : GetParam().paths)
        entries.emplace_back(path);
    EXPECT_EQ(SplitIntoFolderRuns(entries), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Lists, FolderRunsTest, testing::ValuesIn(kSplits),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             return std::string(info.param.name);
                         });

struct NameCase {
    const char* name;
    std::vector<std::wstring> folders;
    std::vector<std::wstring> pdfs;
};

const NameCase kNames[] = {
    {"numbered_from_two", {L"第1巻", L"第1巻", L"第2巻", L"第1巻"},
     {L"第1巻.pdf", L"第1巻 (2).pdf", L"第2巻.pdf", L"第1巻 (3).pdf"}},
    // The file system would take them for one file.
    {"case_aside", {L"Day1", L"DAY1"}, {L"Day1.pdf", L"DAY1 (2).pdf"}},
    // A folder named as a number would be: no name given twice.
    {"named_like_a_number", {L"A (2)", L"A", L"A"}, {L"A (2).pdf", L"A.pdf", L"A (3).pdf"}},
    {"drive_root", {L"D:"}, {L"D_.pdf"}},
    {"emoji", {L"\U0001F4F7 旅行"}, {L"\U0001F4F7 旅行.pdf"}},
    // Windows takes these names, in any case and with any extension, for its devices:
    // "CON.pdf" would open the console and "NUL.pdf" swallow the PDF (folders named so
    // come from drives written elsewhere).
    {"device_names", {L"CON", L"nul", L"Aux", L"PRN", L"com1", L"LPT9", L"CON.1", L"NUL "},
     {L"_CON.pdf", L"_nul.pdf", L"_Aux.pdf", L"_PRN.pdf", L"_com1.pdf", L"_LPT9.pdf",
      L"_CON.1.pdf", L"_NUL .pdf"}},
    // Names that only start like one are names.
    {"near_device_names", {L"CONSOLE", L"COM10", L"LPT", L"NULL.x"},
     {L"CONSOLE.pdf", L"COM10.pdf", L"LPT.pdf", L"NULL.x.pdf"}},
};

class FolderPdfNamesTest : public testing::TestWithParam<NameCase> {};

TEST_P(FolderPdfNamesTest, NamesEachRunsPdfOnce)
{
    std::vector<FolderRun> runs;
    for (const std::wstring& folder : GetParam().folders)
        runs.push_back({runs.size(), 1, folder});
    EXPECT_EQ(FolderPdfNames(runs), GetParam().pdfs);
}

INSTANTIATE_TEST_SUITE_P(Runs, FolderPdfNamesTest, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder's name may take all 255 units a name has; its PDF's name, ".pdf" and a
// number with it, must fit in them too, or the PDF cannot be made. A character of two
// units is never cut in half.
TEST(FolderPdfNamesTest, LongNamesAreCutToFitAName)
{
    const std::wstring longName(255, L'巻');
    std::wstring pairs;   // 254 units: the cut at 251 falls inside a pair
    for (int index = 0; index < 127; ++index)
        pairs += L"\U0001F4F7";
    const std::vector<FolderRun> runs = {{0, 1, longName}, {1, 1, longName}, {2, 1, pairs}};
    const std::vector<std::wstring> names = FolderPdfNames(runs);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], std::wstring(251, L'巻') + L".pdf");
    EXPECT_EQ(names[1], std::wstring(247, L'巻') + L" (2).pdf");
    EXPECT_EQ(names[2], pairs.substr(0, 250) + L".pdf");
    for (const std::wstring& name : names)
        EXPECT_LE(name.size(), 255u);
}

TEST(FolderPdfNamesTest, ManyRunsOfOneFolderAreNumberedInTurn)
{
    const std::vector<FolderRun> runs(300, FolderRun{0, 1, L"vol"});
    const std::vector<std::wstring> names = FolderPdfNames(runs);
    ASSERT_EQ(names.size(), runs.size());
    EXPECT_EQ(names[0], L"vol.pdf");
    for (size_t index = 1; index < names.size(); ++index)
        EXPECT_EQ(names[index], L"vol (" + std::to_wstring(index + 1) + L").pdf");
}

}  // namespace
