// The one place where paths get the form that file functions take at any length.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/long_path.h"

namespace {

// Checks three path functions against literal Windows paths and real files. The prefix table runs
// ExtendedLengthPath over paths on both sides of the 260-character limit, and a second table
// checks ParentFolder. The last test builds nested folders past 300 characters, lets
// CreateUniqueFile make two files there, and removes everything again. Its own Win32 calls put the
// prefix on by hand, so they do not depend on the function under test.
const std::wstring Segment(100, L's');
const std::wstring Extended = L"\\\\?\\";

// Gives 3 * 101 + 5 = 308 characters, so the result is over the limit even as a relative path.
std::wstring Three(const wchar_t* separator)
{
    return Segment + separator + Segment + separator + Segment + separator + L"a.jpg";
}

std::wstring CurrentFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

struct PrefixCase {
    const char* name;
    std::wstring path;
    std::wstring expected;
};

std::vector<PrefixCase> PrefixCases()
{
    // MAX_PATH is 260 and counts the terminating null, so 3 + 256 = 259 characters still fit and 3
    // + 257 = 260 are the first that do not.
    const std::wstring at259 = L"C:\\" + std::wstring(256, L'x');
    const std::wstring at260 = L"C:\\" + std::wstring(257, L'x');
    return {
        {"ShortStaysAsItIs", L"C:\\photos\\a.jpg", L"C:\\photos\\a.jpg"},
        // Below the limit nothing is made full, not even a path the \\?\ form refuses.
        {"ShortKeepsDotsAndSlashes", L"C:/photos/../a.jpg", L"C:/photos/../a.jpg"},
        {"OneBelowTheLimit", at259, at259},
        {"AtTheLimit", at260, Extended + at260},
        {"Long", L"C:\\" + Three(L"\\"), Extended + L"C:\\" + Three(L"\\")},
        {"ForwardSlashesTurned", L"C:/" + Three(L"/"), Extended + L"C:\\" + Three(L"\\")},
        {"DotsResolved",
         L"C:\\" + Segment + L"\\.\\" + Segment + L"\\gone\\..\\" + Segment + L"\\a.jpg",
         Extended + L"C:\\" + Three(L"\\")},
        {"NetworkPath", L"\\\\server\\share\\" + Three(L"\\"),
         L"\\\\?\\UNC\\server\\share\\" + Three(L"\\")},
        {"AlreadyExtended", Extended + L"C:\\" + Three(L"\\"), Extended + L"C:\\" + Three(L"\\")},
        // Relative paths count from the current folder, as the file functions count them.
        {"Relative", Three(L"\\"), Extended + CurrentFolder() + L"\\" + Three(L"\\")},
    };
}

TEST(ExtendedLengthPath, LongPathsGetTheFullPrefixedFormShortOnesStay)
{
    for (const PrefixCase& row : PrefixCases()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExtendedLengthPath(row.path), row.expected);
    }
}

TEST(ParentFolder, KeepsTheRootsBackslash)
{
    // A root keeps its backslash because C: alone means the current folder of that drive, not its
    // root.
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"C:\\photos\\out.pdf", L"C:\\photos"},
        {L"C:\\out.pdf", L"C:\\"},
        {L"\\\\?\\C:\\out.pdf", L"\\\\?\\C:\\"},
        {L"\\\\server\\share\\out.pdf", L"\\\\server\\share"},
        {L"\\out.pdf", L"\\"},
        {L"out.pdf", L""},
    };
    for (const auto& [path, folder] : rows)
        EXPECT_EQ(ParentFolder(path), folder) << testing::PrintToString(std::wstring(path));
}

// Two files of new names in a folder over 300 characters long; none in a folder that
// is not there, and the reason why.
TEST(CreateUniqueFile, MakesNewFilesAtAnyLength)
{
    std::wstring folder = CurrentFolder() + L"\\unique";
    std::vector<std::wstring> folders;
    // Parents are pushed before their children, since CreateDirectoryW makes one level at a time.
    // From a start of 47 characters the lengths run 148, 249, 350.
    while (folder.size() < 300) {
        folder += L"\\" + Segment;
        folders.push_back(folder);
    }
    folders.insert(folders.begin(), CurrentFolder() + L"\\unique");
    for (const std::wstring& made : folders)
        CreateDirectoryW((Extended + made).c_str(), nullptr);

    const std::wstring first = CreateUniqueFile(folder, L"qwt");
    const std::wstring second = CreateUniqueFile(folder, L"qwt");
    // The first file still exists when the second is made, so the second call has a taken name to
    // avoid.
    EXPECT_NE(first, second);
    for (const std::wstring& file : {first, second}) {
        // The 4 counts the backslash and the three letters of the prefix; the returned path starts
        // with the folder as passed, without the extended form.
        EXPECT_EQ(file.substr(0, folder.size() + 4), folder + L"\\qwt");
        EXPECT_NE(GetFileAttributesW((Extended + file).c_str()), INVALID_FILE_ATTRIBUTES);
        DeleteFileW((Extended + file).c_str());
    }
    EXPECT_EQ(CreateUniqueFile(folder + L"\\missing", L"qwt"), L"");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // Deepest first, because RemoveDirectoryW takes only an empty folder.
    for (auto made = folders.rbegin(); made != folders.rend(); ++made)
        RemoveDirectoryW((Extended + *made).c_str());
}

}  // namespace
