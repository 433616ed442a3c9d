// The image list on a real list box (the main window's own template, hidden), real
// drop handles as the shell builds them, and real folders in a temporary folder.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/common/test_state.h"
#include "app/main_dialog.h"
#include "resources/resource.h"
#include "tests/common/chain_files.h"
#include "tests/common/drop_files.h"
#include "tests/common/file_tree.h"

namespace {

using Names = std::vector<std::wstring>;

INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

void MakeFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create " << path.size() << " chars";
    CloseHandle(file);
}

void MakeFolder(const std::wstring& path)
{
    ASSERT_TRUE(CreateDirectoryW(Extended(path).c_str(), nullptr)) << path.size() << " chars";
}

// Wine's own entry point that maps a DOS path to the host's; absent on Windows.
using UnixFileNameFn = char*(CDECL*)(const wchar_t*);

UnixFileNameFn WineUnixFileName()
{
    FARPROC entry = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    return reinterpret_cast<UnixFileNameFn>(reinterpret_cast<void*>(entry));
}

// Wine starts host programs but hands back no process handle, so the caller waits
// for the program's effect instead.
bool RunHostCommand(const std::wstring& commandLine)
{
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    return true;
}

bool WaitForPresence(const std::wstring& path, bool present)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if ((GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == present)
            return true;
        Sleep(10);
    }
    return false;
}

std::wstring HostPath(UnixFileNameFn unixFileName, const std::wstring& path)
{
    char* host = unixFileName(path.c_str());
    if (!host)
        return {};
    std::wstring wide(host, host + strlen(host));
    HeapFree(GetProcessHeap(), 0, host);
    return wide;
}

// Makes link a directory link to target (relative to the link's folder). Under Wine
// a host symbolic link, which Wine shows as a directory; on Windows a symbolic link.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target)
{
    if (UnixFileNameFn unixFileName = WineUnixFileName()) {
        const std::wstring hostLink = HostPath(unixFileName, link);
        if (hostLink.empty() || !RunHostCommand(L"/bin/ln -s \"" + target + L"\" \"" + hostLink + L"\""))
            return false;
        return WaitForPresence(link, true);
    }
    return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY |
                                   SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != FALSE;
}

// Wine follows a host link even when asked to delete the link itself.
void RemoveFolderLink(const std::wstring& link)
{
    if (UnixFileNameFn unixFileName = WineUnixFileName()) {
        const std::wstring hostLink = HostPath(unixFileName, link);
        if (!hostLink.empty() && RunHostCommand(L"/bin/rm -f \"" + hostLink + L"\""))
            WaitForPresence(link, false);
        return;
    }
    RemoveDirectoryW(link.c_str());
}

// The names FillSeven gives, by number: "3" is 3.jpg.
Names Numbered(const Names& numbers)
{
    Names names;
    for (const std::wstring& number : numbers)
        names.push_back(number + L".jpg");
    return names;
}

std::wstring FileName(const std::wstring& path)
{
    return PathFindFileNameW(path.c_str());
}

class ImageListTest : public testing::Test {
protected:
    void SetUp() override
    {
        dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN),
                                     nullptr, InertDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        listBox_ = GetDlgItem(dialog_, IDC_FILE_LIST);
        testState.dialog = dialog_;
        testState.fileListBox = listBox_;
        testState.sourceList.clear();
        wcscpy_s(testState.outputPath, L"earlier.pdf");

        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int counter = 0;
        root_ = std::wstring(temp) + L"qw_imagelist_" + std::to_wstring(GetCurrentProcessId()) +
                L"_" + std::to_wstring(++counter);
        MakeFolder(root_);
    }

    void TearDown() override
    {
        for (const std::wstring& link : links_)
            RemoveFolderLink(link);
        RemoveTree(root_);
        testState.fileListBox = nullptr;
        testState.dialog = nullptr;
        testState.sourceList.clear();
        DestroyWindow(dialog_);
    }

    std::wstring Path(const std::wstring& relative) const
    {
        return root_ + L"\\" + relative;
    }

    void Drop(const std::vector<std::wstring>& paths)
    {
        AddDroppedItems(testState, MakeDrop(paths));
        ExpectInStep();
    }

    // Seven entries 0.jpg .. 6.jpg, with the given items selected.
    void FillSeven(const std::vector<int>& selected)
    {
        std::vector<std::wstring> paths;
        for (int index = 0; index < 7; ++index)
            paths.push_back(Path(std::to_wstring(index) + L".jpg"));
        Drop(paths);
        // The drop selected what it added.
        SendMessageW(listBox_, LB_SETSEL, FALSE, -1);
        for (int index : selected)
            SendMessageW(listBox_, LB_SETSEL, TRUE, index);
    }

    Names ItemTexts() const
    {
        Names texts;
        const LRESULT count = SendMessageW(listBox_, LB_GETCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index) {
            wchar_t text[MAX_PATH] = {};
            SendMessageW(listBox_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        return texts;
    }

    Names EntryNames() const
    {
        Names names;
        for (const std::wstring& entry : SourcePaths())
            names.push_back(FileName(entry));
        return names;
    }

    std::vector<int> Selection() const
    {
        std::vector<int> selected(7 + testState.sourceList.size());
        const LRESULT count = SendMessageW(listBox_, LB_GETSELITEMS, selected.size(),
                                           reinterpret_cast<LPARAM>(selected.data()));
        selected.resize(count > 0 ? static_cast<size_t>(count) : 0);
        return selected;
    }

    // The list box shows the file name of each entry, item for entry.
    void ExpectInStep() const
    {
        EXPECT_EQ(ItemTexts(), EntryNames());
    }

    bool Link(const std::wstring& link, const std::wstring& target)
    {
        links_.push_back(link);
        return MakeFolderLink(link, target);
    }

    HWND dialog_ = nullptr;
    HWND listBox_ = nullptr;
    std::wstring root_;
    std::vector<std::wstring> links_;
};

TEST_F(ImageListTest, DroppedFilesKeepTheDropOrderAndShowBareNames)
{
    const Names names = {L"c.jpg", L"a.jpg", L"\u5199\u771F.png", L"notes.txt"};
    std::vector<std::wstring> paths;
    for (const std::wstring& name : names) {
        MakeFile(Path(name));
        paths.push_back(Path(name));
    }
    Drop({paths[0], paths[1]});
    Drop({paths[2], paths[3], paths[0]});

    EXPECT_EQ(SourcePaths(),
              (std::vector<std::wstring>{paths[0], paths[1], paths[2], paths[3], paths[0]}));
    EXPECT_EQ(ItemTexts(), (Names{L"c.jpg", L"a.jpg", L"\u5199\u771F.png", L"notes.txt", L"c.jpg"}));
    EXPECT_STREQ(testState.outputPath, L"");
}

TEST_F(ImageListTest, FolderIsWalkedDepthFirstWithTheSubfolderInItsPlace)
{
    MakeFolder(Path(L"Trip"));
    MakeFolder(Path(L"Trip\\Inner"));
    for (const wchar_t* name : {L"Trip\\one.jpg", L"Trip\\zebra.png", L"Trip\\Inner\\deep.jpg",
                                L"Trip\\Inner\\deeper.bmp"})
        MakeFile(Path(name));

    Drop({Path(L"Trip")});
    EXPECT_EQ(SourcePaths(),
              (std::vector<std::wstring>{Path(L"Trip\\Inner\\deep.jpg"),
                                         Path(L"Trip\\Inner\\deeper.bmp"),
                                         Path(L"Trip\\one.jpg"), Path(L"Trip\\zebra.png")}));
    EXPECT_STREQ(testState.outputPath, L"Trip.pdf");
}

struct OrderCase {
    const char* name;
    std::vector<std::wstring> made;     // relative to the dropped folder; "\\" ends a folder
    std::vector<std::wstring> listed;   // the walk's entries in order
};

void PrintTo(const OrderCase& row, std::ostream* out)
{
    *out << row.name;
}

class FolderOrderTest : public ImageListTest, public testing::WithParamInterface<OrderCase> {};

// Each folder's files and subfolders together, in Explorer's order (StrCmpLogicalW),
// whatever order the file system keeps them in.
TEST_P(FolderOrderTest, WalksEachFolderInExplorersOrder)
{
    const std::wstring dropped = Path(L"Photos");
    MakeFolder(dropped);
    for (const std::wstring& made : GetParam().made) {
        if (made.back() == L'\\')
            MakeFolder(dropped + L"\\" + made.substr(0, made.size() - 1));
        else
            MakeFile(dropped + L"\\" + made);
    }
    Drop({dropped});

    std::vector<std::wstring> expected;
    for (const std::wstring& listed : GetParam().listed)
        expected.push_back(dropped + L"\\" + listed);
    EXPECT_EQ(SourcePaths(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FolderOrderTest,
    testing::Values(
        OrderCase{"numbers_by_value",
                  {L"IMG_10.jpg", L"IMG_2.jpg", L"IMG_1.jpg", L"IMG_19.jpg"},
                  {L"IMG_1.jpg", L"IMG_2.jpg", L"IMG_10.jpg", L"IMG_19.jpg"}},
        // 京都 (10), 京都 (2), 京都 (1)
        OrderCase{"kyoto",
                  {L"\u4EAC\u90FD (10).jpg", L"\u4EAC\u90FD (2).jpg", L"\u4EAC\u90FD (1).jpg"},
                  {L"\u4EAC\u90FD (1).jpg", L"\u4EAC\u90FD (2).jpg", L"\u4EAC\u90FD (10).jpg"}},
        // A plain character order would put the capitals first.
        OrderCase{"case_ignored",
                  {L"b.jpg", L"C.jpg", L"a.JPG", L"D.png"},
                  {L"a.JPG", L"b.jpg", L"C.jpg", L"D.png"}},
        OrderCase{"subfolder_among_files",
                  {L"IMG_1.jpg", L"IMG_10.jpg", L"IMG_5\\", L"IMG_5\\b.jpg", L"IMG_5\\A.jpg",
                   L"IMG_6.jpg"},
                  {L"IMG_1.jpg", L"IMG_5\\A.jpg", L"IMG_5\\b.jpg", L"IMG_6.jpg", L"IMG_10.jpg"}}));

// The walk takes what the installed decoders claim, in any case; dropped one by one,
// the other files are still listed.
TEST_F(ImageListTest, FolderWalkListsOnlyImages)
{
    const std::wstring dropped = Path(L"Camera");
    MakeFolder(dropped);
    MakeFolder(dropped + L"\\sub");
    for (const wchar_t* name : {L"a.jpg", L"b.png", L"c.JPG", L"notes.txt", L"Thumbs.db",
                                L"desktop.ini", L"README", L"sub\\d.gif", L"sub\\clip.mp4"})
        MakeFile(dropped + L"\\" + name);

    Drop({dropped});
    EXPECT_EQ(SourcePaths(),
              (std::vector<std::wstring>{dropped + L"\\a.jpg", dropped + L"\\b.png",
                                         dropped + L"\\c.JPG", dropped + L"\\sub\\d.gif"}));

    Drop({dropped + L"\\notes.txt", dropped + L"\\Thumbs.db"});
    EXPECT_EQ(testState.sourceList.size(), 6u);
    EXPECT_EQ(SourcePaths().back(), dropped + L"\\Thumbs.db");
}

struct OutputNameCase {
    const char* name;
    std::vector<std::wstring> dropped; // relative to the temporary folder
    const wchar_t* outputPath;
    size_t entries;
};

void PrintTo(const OutputNameCase& row, std::ostream* out)
{
    *out << row.name;
}

class OutputNameTest : public ImageListTest,
                       public testing::WithParamInterface<OutputNameCase> {};

// Folders A and B hold one file each, Empty holds nothing; every drop starts from
// an outputPath an earlier drop left.
TEST_P(OutputNameTest, EveryDropResetsTheNameAndTheFirstFolderSetsIt)
{
    MakeFolder(Path(L"A"));
    MakeFolder(Path(L"B"));
    MakeFolder(Path(L"Empty"));
    MakeFile(Path(L"A\\a.jpg"));
    MakeFile(Path(L"B\\b.jpg"));
    MakeFile(Path(L"loose.jpg"));

    std::vector<std::wstring> paths;
    for (const std::wstring& relative : GetParam().dropped)
        paths.push_back(Path(relative));
    Drop(paths);
    EXPECT_STREQ(testState.outputPath, GetParam().outputPath);
    EXPECT_EQ(testState.sourceList.size(), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, OutputNameTest,
    testing::Values(OutputNameCase{"files_only", {L"loose.jpg"}, L"", 1},
                    OutputNameCase{"first_of_two_folders", {L"A", L"B"}, L"A.pdf", 2},
                    OutputNameCase{"folder_after_file", {L"loose.jpg", L"B"}, L"B.pdf", 2},
                    OutputNameCase{"empty_folder_still_names", {L"Empty"}, L"Empty.pdf", 0}));

enum class Move { Up, Down };

struct MoveCase {
    const char* name;
    Move move;
    std::vector<int> selected;
    Names order;           // item texts afterwards, by number
    std::vector<int> after; // selection afterwards
};

void PrintTo(const MoveCase& row, std::ostream* out)
{
    *out << row.name;
}

class MoveTest : public ImageListTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, SelectedItemsMoveOnePlaceOrNotAtAll)
{
    const MoveCase& row = GetParam();
    FillSeven(row.selected);
    if (row.move == Move::Up)
        MoveSelectionUp(testState.fileListBox, testState.sourceList);
    else
        MoveSelectionDown(testState.fileListBox, testState.sourceList);

    const Names expected = Numbered(row.order);
    EXPECT_EQ(ItemTexts(), expected);
    ExpectInStep();
    EXPECT_EQ(Selection(), row.after);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTest,
    testing::Values(
        // The item from 0 passes the block to 2, the one from 4 goes to 5.
        MoveCase{"up_1_2_5", Move::Up, {1, 2, 5}, {L"1", L"2", L"0", L"3", L"5", L"4", L"6"}, {0, 1, 4}},
        MoveCase{"down_1_2_5", Move::Down, {1, 2, 5}, {L"0", L"3", L"1", L"2", L"4", L"6", L"5"}, {2, 3, 6}},
        MoveCase{"up_refused_at_top", Move::Up, {0, 3}, {L"0", L"1", L"2", L"3", L"4", L"5", L"6"}, {0, 3}},
        MoveCase{"down_refused_at_bottom", Move::Down, {2, 6}, {L"0", L"1", L"2", L"3", L"4", L"5", L"6"}, {2, 6}},
        MoveCase{"up_without_selection", Move::Up, {}, {L"0", L"1", L"2", L"3", L"4", L"5", L"6"}, {}},
        MoveCase{"down_without_selection", Move::Down, {}, {L"0", L"1", L"2", L"3", L"4", L"5", L"6"}, {}}));

TEST_F(ImageListTest, DeleteWithoutSelectionEmptiesBothLists)
{
    FillSeven({});
    DeleteSelection(testState.fileListBox, testState.sourceList);
    EXPECT_TRUE(testState.sourceList.empty());
    EXPECT_EQ(SendMessageW(listBox_, LB_GETCOUNT, 0, 0), 0);
}

struct DeleteCase {
    const char* name;
    std::vector<int> selected;
    Names order;      // item texts afterwards, by number
    int current;      // selected, with the focus rectangle; -1 for an empty list
};

void PrintTo(const DeleteCase& row, std::ostream* out)
{
    *out << row.name;
}

class DeleteTest : public ImageListTest, public testing::WithParamInterface<DeleteCase> {};

// The entry that takes the first deleted one's place becomes the one selection, so a
// second Delete takes just that one.
TEST_P(DeleteTest, DeleteRemovesExactlyTheSelectedAndSelectsTheNextOne)
{
    const DeleteCase& row = GetParam();
    FillSeven(row.selected);
    DeleteSelection(testState.fileListBox, testState.sourceList);
    const Names expected = Numbered(row.order);
    EXPECT_EQ(ItemTexts(), expected);
    ExpectInStep();
    if (row.current < 0) {
        EXPECT_TRUE(Selection().empty());
        return;
    }
    EXPECT_EQ(Selection(), std::vector<int>{row.current});
    EXPECT_EQ(SendMessageW(listBox_, LB_GETCARETINDEX, 0, 0), row.current);

    DeleteSelection(testState.fileListBox, testState.sourceList);
    EXPECT_EQ(testState.sourceList.size(), expected.size() - 1);
    ExpectInStep();
}

INSTANTIATE_TEST_SUITE_P(
    Deletes, DeleteTest,
    testing::Values(
        DeleteCase{"middle_1_3", {1, 3}, {L"0", L"2", L"4", L"5", L"6"}, 1},
        DeleteCase{"first", {0}, {L"1", L"2", L"3", L"4", L"5", L"6"}, 0},
        // Nothing comes after the last one: the new last entry takes over.
        DeleteCase{"last_two", {5, 6}, {L"0", L"1", L"2", L"3", L"4"}, 4},
        DeleteCase{"all_selected", {0, 1, 2, 3, 4, 5, 6}, {}, -1}));

// Width of the widest item text in the list box's own font.
LONG WidestText(HWND listBox, const Names& texts)
{
    HDC dc = GetDC(listBox);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(listBox, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (const std::wstring& text : texts) {
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        widest = std::max(widest, size.cx);
    }
    SelectObject(dc, previous);
    ReleaseDC(listBox, dc);
    return widest;
}

// The sideways scroll reaches the end of the widest name and no further than a little
// beyond, after drops and deletes alike.
TEST_F(ImageListTest, HorizontalExtentFollowsTheWidestName)
{
    const std::wstring longName = std::wstring(90, L'w') + L".jpg";
    Drop({Path(L"short.jpg"), Path(longName), Path(L"mid_length_name.jpg")});
    auto expectExtent = [&](const Names& texts) {
        const LONG widest = WidestText(listBox_, texts);
        const LRESULT extent = SendMessageW(listBox_, LB_GETHORIZONTALEXTENT, 0, 0);
        EXPECT_GE(extent, widest);
        EXPECT_LE(extent, widest + 16);
    };
    expectExtent({longName});
    RECT client = {};
    GetClientRect(listBox_, &client);
    EXPECT_GT(SendMessageW(listBox_, LB_GETHORIZONTALEXTENT, 0, 0), client.right)
        << "the long name does not fit, so the list scrolls";

    // The drop selected what it added.
    SendMessageW(listBox_, LB_SETSEL, FALSE, -1);
    SendMessageW(listBox_, LB_SETSEL, TRUE, 1);
    DeleteSelection(testState.fileListBox, testState.sourceList);
    expectExtent({L"mid_length_name.jpg"});
    SendMessageW(listBox_, LB_SETSEL, FALSE, -1);
    DeleteSelection(testState.fileListBox, testState.sourceList);
    EXPECT_EQ(SendMessageW(listBox_, LB_GETHORIZONTALEXTENT, 0, 0), 0);
}

// The focus rectangle stays on its entry when the entries move.
TEST_F(ImageListTest, MovesKeepTheCaretOnItsEntry)
{
    struct CaretCase {
        bool up;
        std::vector<int> selected;
        int caretBefore;
        int caretAfter;
    };
    const CaretCase cases[] = {
        {true, {2, 3}, 3, 2},   // on a moved entry
        {true, {2, 3}, 1, 3},   // on the entry the block passes
        {false, {2, 3}, 2, 3},
        {false, {2, 3}, 4, 2},
        {true, {2, 3}, 6, 6},   // untouched
    };
    for (const CaretCase& row : cases) {
        SCOPED_TRACE(testing::Message() << (row.up ? "up" : "down") << " caret " << row.caretBefore);
        SendMessageW(listBox_, LB_RESETCONTENT, 0, 0);
        testState.sourceList.clear();
        FillSeven(row.selected);
        SendMessageW(listBox_, LB_SETCARETINDEX, row.caretBefore, FALSE);
        const std::wstring entry = SourcePaths()[size_t(row.caretBefore)];
        row.up ? MoveSelectionUp(testState.fileListBox, testState.sourceList) : MoveSelectionDown(testState.fileListBox, testState.sourceList);
        const LRESULT caret = SendMessageW(listBox_, LB_GETCARETINDEX, 0, 0);
        EXPECT_EQ(caret, row.caretAfter);
        EXPECT_EQ(SourcePaths()[size_t(caret)], entry);
    }
}

TEST_F(ImageListTest, SelectAllSelectsEveryItemAndToleratesAnEmptyList)
{
    SelectAll(testState.fileListBox);
    EXPECT_TRUE(Selection().empty());
    FillSeven({2});
    SelectAll(testState.fileListBox);
    EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ExpectInStep();
}

// Dropped paths of any length reach the list whole, files and folders alike: 259
// and 260 characters, a file of 350 in a folder of 300, and that folder dropped
// itself, with a folder further down that is over 400.
TEST_F(ImageListTest, DroppedPathsOfAnyLengthAreTakenWhole)
{
    const std::wstring prefix = Path(L"");
    const std::wstring fits = prefix + std::wstring(259 - prefix.size() - 4, L'f') + L".jpg";
    const std::wstring atLimit = prefix + std::wstring(260 - prefix.size() - 4, L'g') + L".jpg";
    ASSERT_EQ(fits.size(), 259u);
    ASSERT_EQ(atLimit.size(), 260u);
    std::wstring deep = root_;
    while (deep.size() < 300) {
        deep += L"\\" + std::wstring(60, L'd');
        MakeFolder(deep);
    }
    const std::wstring deeper = deep + L"\\" + std::wstring(110, L'e');
    MakeFolder(deeper);
    const std::wstring longFile = deep + L"\\" + std::wstring(46, L'h') + L".jpg";
    ASSERT_GE(longFile.size(), 350u);
    for (const std::wstring& file : {fits, atLimit, longFile, deep + L"\\b.png", deeper + L"\\c.jpg"})
        MakeFile(file);

    Drop({atLimit, fits, longFile, deep});
    EXPECT_EQ(SourcePaths(),
              (std::vector<std::wstring>{atLimit, fits, longFile, deep + L"\\b.png",
                                         deeper + L"\\c.jpg", longFile}));
    EXPECT_STREQ(testState.outputPath, (std::wstring(60, L'd') + L".pdf").c_str());
}

// Loop\sub\back leads back to Loop; Loop\sub\side leads out to Outside, which is no
// loop and is walked like any folder.
TEST_F(ImageListTest, LinkBackIntoTheWalkIsNotWalkedAgain)
{
    MakeFolder(Path(L"Loop"));
    MakeFolder(Path(L"Loop\\sub"));
    MakeFolder(Path(L"Outside"));
    MakeFile(Path(L"Loop\\top.jpg"));
    MakeFile(Path(L"Loop\\sub\\inner.jpg"));
    MakeFile(Path(L"Outside\\beside.jpg"));
    const std::wstring back = Path(L"Loop\\sub\\back");
    const std::wstring side = Path(L"Loop\\sub\\side");
    if (!Link(back, L"..") || !Link(side, L"../../Outside"))
        GTEST_SKIP() << "no directory links here";
    ASSERT_NE(GetFileAttributesW(back.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    Drop({Path(L"Loop")});

    std::vector<std::wstring> listed = SourcePaths();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::wstring>{Path(L"Loop\\sub\\inner.jpg"),
                                                 Path(L"Loop\\sub\\side\\beside.jpg"),
                                                 Path(L"Loop\\top.jpg")}));
    EXPECT_STREQ(testState.outputPath, L"Loop.pdf");
}

// A TIFF of several pages shows its count after its name and before its turn; the
// count is read from the file when the entry is added and travels with it. Only a
// TIFF counts: an animated GIF keeps one page.
TEST_F(ImageListTest, AMultiPageTiffShowsItsPageCount)
{
    struct Copy {
        const wchar_t* fixture;
        const wchar_t* name;
    };
    for (const Copy& copy : {Copy{L"scan.tif", L"scan.tif"}, Copy{L"single.tif", L"single.tif"},
                             Copy{L"animated.gif", L"animated.gif"},
                             Copy{L"multipage.tif", L"two.TIFF"}}) {
        const std::wstring fixture = std::wstring(QW_IMAGING_FIXTURES) + L"\\" + copy.fixture;
        ASSERT_TRUE(CopyFileW(fixture.c_str(), Path(copy.name).c_str(), TRUE)) << copy.fixture;
    }
    MakeFile(Path(L"empty.tif"));
    AddDroppedItems(testState, MakeDrop({Path(L"scan.tif"), Path(L"single.tif"),
                                         Path(L"animated.gif"), Path(L"two.TIFF"),
                                         Path(L"empty.tif")}));
    EXPECT_EQ(ItemTexts(), (Names{L"scan.tif [3 \u30DA\u30FC\u30B8]", L"single.tif", L"animated.gif",
                                  L"two.TIFF [2 \u30DA\u30FC\u30B8]", L"empty.tif"}));
    std::vector<unsigned> pageCounts;
    for (const SourceEntry& entry : testState.sourceList)
        pageCounts.push_back(entry.pageCount);
    EXPECT_EQ(pageCounts, (std::vector<unsigned>{3, 1, 1, 2, 1}));

    // The drop selected what it added: the first two alone are turned and moved.
    SendMessageW(listBox_, LB_SETSEL, FALSE, -1);
    SendMessageW(listBox_, LB_SETSEL, TRUE, 0);
    SendMessageW(listBox_, LB_SETSEL, TRUE, 1);
    TurnSelection(testState.fileListBox, testState.sourceList, 1);
    MoveSelectionDown(testState.fileListBox, testState.sourceList);
    EXPECT_EQ(ItemTexts(), (Names{L"animated.gif", L"scan.tif [3 \u30DA\u30FC\u30B8] [90\u00B0]",
                                  L"single.tif [90\u00B0]", L"two.TIFF [2 \u30DA\u30FC\u30B8]",
                                  L"empty.tif"}));
    EXPECT_EQ(testState.sourceList[1].pageCount, 3u);
    const LONG widest = WidestText(listBox_, {ItemTexts()[1]});
    EXPECT_GE(SendMessageW(listBox_, LB_GETHORIZONTALEXTENT, 0, 0), widest)
        << "the sideways scroll reaches the end of the count and the turn";
}

// TIFFs whose directories link back (to the first, to itself, to the one before)
// show the pages the file holds, as do one whose chain points past its end and a plain
// one, in either byte order; given the files as they are, Wine's decoder counts the
// first three 65535 frames each.
TEST_F(ImageListTest, ATiffShowsThePagesItsFileHolds)
{
    const std::vector<ChainFile> files = WriteChainFiles(root_);
    ASSERT_FALSE(files.empty());
    std::vector<std::wstring> paths;
    Names expected;
    std::vector<unsigned> pages;
    for (const ChainFile& file : files) {
        paths.push_back(file.path);
        expected.push_back(ChainEntryText(file));
        pages.push_back(CraftedChains()[file.chain].pages);
    }
    AddDroppedItems(testState, MakeDrop(paths));
    EXPECT_EQ(ItemTexts(), expected);
    std::vector<unsigned> pageCounts;
    for (const SourceEntry& entry : testState.sourceList)
        pageCounts.push_back(entry.pageCount);
    EXPECT_EQ(pageCounts, pages);
}

} // namespace
