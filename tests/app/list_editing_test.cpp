// Editing the list in the main dialog made from its template with the real procedure,
// on real files in a temporary folder: the selection moved to a place as a drag ends,
// the sorts, the turns, undo and redo of each, the context menu as it opens, and the
// progress window for long work.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/list/list_history.h"
#include "app/list/list_drag.h"
#include "app/list/list_sort.h"
#include "app/create/progress_window.h"
#include "resources/resource.h"
#include "platform/handles.h"
#include "tests/common/context_menu.h"
#include "tests/common/drop_files.h"
#include "tests/common/file_tree.h"
#include "tests/common/list_box.h"
#include "tests/common/main_dialog_run.h"
#include "tests/common/test_state.h"
#include "tests/common/test_windows.h"

namespace {

using Names = std::vector<std::wstring>;

// A write time in the given year, on 1 June at noon, universal time.
FILETIME InYear(WORD year)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = 6;
    time.wDay = 1;
    time.wHour = 12;
    FILETIME written = {};
    SystemTimeToFileTime(&time, &written);
    return written;
}

void MakeFile(const std::wstring& path, WORD year = 2024)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME written = InYear(year);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

// The list as the user sees it: each item's text (the name and its turn) and the selection.
struct Seen {
    Names texts;
    std::vector<int> selected;
};

bool operator==(const Seen& a, const Seen& b)
{
    return a.texts == b.texts && a.selected == b.selected;
}

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    out << "{";
    for (const std::wstring& text : seen.texts)
        out << std::string(text.begin(), text.end()) << " ";
    out << "| selected";
    for (int index : seen.selected)
        out << " " << index;
    return out << "}";
}

class ListEditingTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileW(SettingsFilePath().c_str());
        testState.history = ListHistory();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"qw_list_editing_" + std::to_wstring(GetCurrentProcessId());
        RemoveTree(folder);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        dialog = OpenMainDialog();
        ASSERT_NE(dialog, nullptr);
        listBox = testState.fileListBox;
    }

    void TearDown() override
    {
        CloseMainDialog(dialog);
        testState.history = ListHistory();
        RemoveTree(folder);
        DeleteFileW(SettingsFilePath().c_str());
    }

    std::wstring Path(const std::wstring& name) const { return folder + L"\\" + name; }

    // Drops the named files of the folder, in this order.
    void Drop(const Names& names)
    {
        std::vector<std::wstring> paths;
        for (const std::wstring& name : names)
            paths.push_back(Path(name));
        SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
    }

    // a.jpg .. f.jpg, made and dropped in that order.
    void DropSix()
    {
        const Names names = {L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg", L"e.jpg", L"f.jpg"};
        for (const std::wstring& name : names)
            MakeFile(Path(name));
        Drop(names);
    }

    void Command(WORD command)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }

    void Select(const std::vector<int>& items)
    {
        SendMessageW(listBox, LB_SETSEL, FALSE, -1);
        for (int item : items)
            SendMessageW(listBox, LB_SETSEL, TRUE, item);
    }

    // The list box's items, checked against the entries they show.
    Seen Now()
    {
        Seen seen{ListBoxItems(listBox), SelectedItems(listBox)};
        Names shown;
        for (const SourceEntry& entry : testState.sourceList)
            shown.push_back(EntryText(entry));
        EXPECT_EQ(shown, seen.texts) << "the list box and the entries are out of step";
        return seen;
    }

    HWND dialog = nullptr;
    HWND listBox = nullptr;
    std::wstring folder;
};

struct MoveCase {
    const char* name;
    std::vector<int> selected;
    size_t gap;
    const char* order;            // the six entries afterwards, by their first letters
    std::vector<int> selectedAfter;
};

const MoveCase moveCases[] = {
    {"OneToTheTop", {3}, 0, "dabcef", {0}},
    {"OneToTheEnd", {1}, 6, "acdefb", {5}},
    {"OneDown", {1}, 4, "acdbef", {3}},
    // Before itself and after itself are where it is.
    {"OntoItsOwnUpperHalf", {2}, 2, "abcdef", {2}},
    {"OntoItsOwnLowerHalf", {2}, 3, "abcdef", {2}},
    {"ApartEntriesAsOneBlockInTheirOrder", {0, 2, 5}, 4, "bdacfe", {2, 3, 4}},
    {"BlockToTheTop", {3, 4}, 0, "deabcf", {0, 1}},
    {"BlockIntoItsOwnMiddle", {1, 2, 3}, 2, "abcdef", {1, 2, 3}},
    {"NothingSelected", {}, 0, "abcdef", {}},
};

class MoveTest : public ListEditingTest, public testing::WithParamInterface<MoveCase> {};

Names Lettered(const char* letters)
{
    Names names;
    for (const char* letter = letters; *letter; ++letter)
        names.push_back(std::wstring(1, wchar_t(*letter)) + L".jpg");
    return names;
}

// As a drag ends: the selection lands at the gap as one block, stays selected, keeps
// the focus rectangle on its entry, and Ctrl+Z puts it back; a move to where it is
// leaves nothing to undo but the drop.
TEST_P(MoveTest, SelectionLandsAtTheGapAndUndoPutsItBack)
{
    const MoveCase& row = GetParam();
    DropSix();
    Select(row.selected);
    if (!row.selected.empty())
        SendMessageW(listBox, LB_SETCARETINDEX, row.selected.back(), FALSE);
    const Seen before = Now();
    SendMessageW(dialog, MSG_MOVE_SELECTION, row.gap, 0);
    EXPECT_EQ(Now(), (Seen{Lettered(row.order), row.selectedAfter}));
    if (!row.selected.empty()) {
        EXPECT_EQ(SendMessageW(listBox, LB_GETCARETINDEX, 0, 0), row.selectedAfter.back());
    }
    const bool changed = before.texts != Lettered(row.order);
    EXPECT_EQ(testState.history.undo.size(), changed ? 2u : 1u);
    if (changed) {
        Command(CMD_UNDO);
        EXPECT_EQ(Now(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, MoveTest, testing::ValuesIn(moveCases),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                             return std::string(info.param.name);
                         });

struct NameSortCase {
    const char* name;
    Names dropped;    // below the test's folder
    Names sorted;
};

const NameSortCase nameSortCases[] = {
    // Numbers by their value, case ignored, as Explorer lists them.
    {"NaturalNumbersAndNoCase",
     {L"IMG_10.jpg", L"img_9.JPG", L"PXL_2.jpg", L"IMG_1.jpg", L"IMG_100.jpg"},
     {L"IMG_1.jpg", L"img_9.JPG", L"IMG_10.jpg", L"IMG_100.jpg", L"PXL_2.jpg"}},
    // The same name in other folders: by the folders, the same way.
    {"SameNameByFolder",
     {L"b\\x.jpg", L"a10\\x.jpg", L"a9\\x.jpg", L"a9\\w.jpg"},
     {L"a9\\w.jpg", L"a9\\x.jpg", L"a10\\x.jpg", L"b\\x.jpg"}},
    // Names equal but for case still come in one fixed order.
    {"EqualButForCase", {L"x.jpg", L"X.jpg"}, {L"X.jpg", L"x.jpg"}},
};

class NameSortTest : public ListEditingTest,
                     public testing::WithParamInterface<NameSortCase> {};

TEST_P(NameSortTest, SortsByNameInExplorersOrder)
{
    const NameSortCase& row = GetParam();
    Drop(row.dropped);
    Command(CMD_SORT_BY_NAME);
    std::vector<std::wstring> expected;
    for (const std::wstring& name : row.sorted)
        expected.push_back(Path(name));
    EXPECT_EQ(SourcePaths(), expected);
    Now();
}

INSTANTIATE_TEST_SUITE_P(Names, NameSortTest, testing::ValuesIn(nameSortCases),
                         [](const testing::TestParamInfo<NameSortCase>& info) {
                             return std::string(info.param.name);
                         });

// Entries of one file keep their order and their turns; the selection follows its entry.
TEST_F(ListEditingTest, NameSortKeepsTheSelectionAndTheTurnsOnTheirEntries)
{
    for (const wchar_t* name : {L"b.jpg", L"a.jpg"})
        MakeFile(Path(name));
    Drop({L"b.jpg", L"a.jpg", L"b.jpg"});
    Select({0});
    Command(CMD_TURN_RIGHT);
    Select({2});
    Command(CMD_SORT_BY_NAME);
    EXPECT_EQ(Now(), (Seen{{L"a.jpg", L"b.jpg [90\u00B0]", L"b.jpg"}, {2}}));
}

// Without a date from the photo, the file's last write time: the names say otherwise.
// Equal times go by name; a file that is gone comes last.
TEST_F(ListEditingTest, DateSortFallsBackOnTheFileTime)
{
    MakeFile(Path(L"a.jpg"), 2023);
    MakeFile(Path(L"b.jpg"), 2021);
    MakeFile(Path(L"c.jpg"), 2019);
    MakeFile(Path(L"IMG_10.jpg"), 2022);
    MakeFile(Path(L"IMG_9.jpg"), 2022);
    Drop({L"a.jpg", L"gone.jpg", L"IMG_10.jpg", L"b.jpg", L"IMG_9.jpg", L"c.jpg"});
    Select({3});
    Command(CMD_SORT_BY_DATE);
    EXPECT_EQ(Now(), (Seen{{L"c.jpg", L"b.jpg", L"IMG_9.jpg", L"IMG_10.jpg", L"a.jpg",
                            L"gone.jpg"},
                           {1}}));
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_EQ(testState.history.undo.size(), 2u);
}

// A photo's own date, read from its Exif segment, comes before its file time: the
// photo taken in 1999 goes first though its file is the newest, the file without a
// date by its file time between the two.
TEST_F(ListEditingTest, DateSortTakesThePhotosOwnDate)
{
    const std::wstring fixtures = QW_DATE_FIXTURES;
    const auto copyDated = [&](const wchar_t* fixture, const wchar_t* name, WORD year) {
        ASSERT_TRUE(CopyFileW((fixtures + L"\\" + fixture).c_str(), Path(name).c_str(), FALSE));
        const FileHandle file(CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        const FILETIME written = InYear(year);
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
    };
    copyDated(L"date_intel.jpg", L"a_2023.jpg", 2001);        // taken 2023-07-04
    copyDated(L"date_motorola.jpg", L"b_1999.jpg", 2030);     // taken 1999-12-31
    MakeFile(Path(L"c_undated.jpg"), 2010);
    Drop({L"a_2023.jpg", L"b_1999.jpg", L"c_undated.jpg"});
    Select({0});
    Command(CMD_SORT_BY_DATE);
    EXPECT_EQ(Now(), (Seen{{L"b_1999.jpg", L"c_undated.jpg", L"a_2023.jpg"}, {2}}));
}

struct KeyOrderCase {
    const char* name;
    Names paths;
    std::vector<uint64_t> keys;
    std::vector<size_t> order;
};

const KeyOrderCase keyOrderCases[] = {
    {"ByKey", {L"C:\\a.jpg", L"C:\\b.jpg", L"C:\\c.jpg"}, {30, 10, 20}, {1, 2, 0}},
    // A tie between two cameras goes by the names, naturally.
    {"TiesByName", {L"C:\\PXL_2.jpg", L"C:\\IMG_10.jpg", L"C:\\IMG_9.jpg"}, {5, 5, 5}, {2, 1, 0}},
    {"TiesBySameNameByFolder", {L"C:\\b\\x.jpg", L"C:\\a\\x.jpg", L"C:\\a\\y.jpg"}, {7, 7, 1},
     {2, 1, 0}},
    {"NoKeyLast", {L"C:\\a.jpg", L"C:\\b.jpg"}, {UINT64_MAX, 3}, {1, 0}},
};

class KeyOrderTest : public testing::TestWithParam<KeyOrderCase> {};

TEST_P(KeyOrderTest, OrdersByKeyThenByName)
{
    const KeyOrderCase& row = GetParam();
    SourceList list(row.paths.begin(), row.paths.end());
    EXPECT_EQ(KeyOrder(list, row.keys), row.order);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOrderTest, testing::ValuesIn(keyOrderCases),
                         [](const testing::TestParamInfo<KeyOrderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ListEditingTest, ReverseTurnsTheWholeListRound)
{
    DropSix();
    Select({1, 4});
    Command(CMD_REVERSE);
    EXPECT_EQ(Now(), (Seen{Lettered("fedcba"), {1, 4}}));
    Select({0});
    Command(CMD_REVERSE);
    EXPECT_EQ(Now(), (Seen{Lettered("abcdef"), {5}}));
}

struct TurnCase {
    const char* name;
    std::vector<WORD> commands;
    const wchar_t* suffix;
};

const TurnCase turnCases[] = {
    {"RightOnce", {CMD_TURN_RIGHT}, L" [90\u00B0]"},
    {"RightTwice", {CMD_TURN_RIGHT, CMD_TURN_RIGHT}, L" [180\u00B0]"},
    {"LeftOnce", {CMD_TURN_LEFT}, L" [270\u00B0]"},
    {"LeftThrice", {CMD_TURN_LEFT, CMD_TURN_LEFT, CMD_TURN_LEFT}, L" [90\u00B0]"},
    {"RightThenLeft", {CMD_TURN_RIGHT, CMD_TURN_LEFT}, L""},
    {"RightFourTimes", {CMD_TURN_RIGHT, CMD_TURN_RIGHT, CMD_TURN_RIGHT, CMD_TURN_RIGHT}, L""},
};

class TurnTest : public ListEditingTest, public testing::WithParamInterface<TurnCase> {};

// The selected entries show their turn, clockwise, after the name; the others do not
// change; the turn moves with its entry.
TEST_P(TurnTest, ListShowsTheTurnAfterTheName)
{
    const TurnCase& row = GetParam();
    DropSix();
    Select({0, 2});
    for (WORD command : row.commands)
        Command(command);
    const std::wstring suffix = row.suffix;
    EXPECT_EQ(Now(), (Seen{{L"a.jpg" + suffix, L"b.jpg", L"c.jpg" + suffix, L"d.jpg", L"e.jpg",
                            L"f.jpg"},
                           {0, 2}}));
    Select({2});
    Command(IDC_DOWN);
    EXPECT_EQ(Now().texts[3], L"c.jpg" + suffix);
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnTest, testing::ValuesIn(turnCases),
                         [](const testing::TestParamInfo<TurnCase>& info) {
                             return std::string(info.param.name);
                         });

// Every kind of change, then Ctrl+Z back through all of them to the empty list, each
// step the texts (turns included) and the selection as they were just before that
// change; then Ctrl+Y forward through all of them again.
TEST_F(ListEditingTest, UndoAndRedoWalkBackAndForthThroughEveryChange)
{
    const Names names = {L"a.jpg", L"b.jpg", L"c.jpg", L"d.jpg", L"e.jpg", L"f.jpg"};
    for (size_t index = 0; index < names.size(); ++index)
        MakeFile(Path(names[index]), WORD(2020 - index));
    std::vector<Seen> before;
    const auto change = [&](const std::vector<int>& selection, const auto& step) {
        Select(selection);
        before.push_back(Now());
        step();
        EXPECT_NE(Now().texts, before.back().texts) << "change " << before.size() - 1;
    };
    const auto command = [&](WORD id) { return [this, id] { Command(id); }; };
    change({}, [&] { Drop(names); });
    change({1}, command(IDC_DOWN));
    change({4}, command(IDC_UP));
    change({0, 2}, command(CMD_TURN_RIGHT));
    change({2}, command(CMD_TURN_LEFT));
    change({3}, command(CMD_SORT_BY_NAME));
    change({0}, command(CMD_REVERSE));
    change({2, 4}, command(CMD_MOVE_TO_TOP));
    change({0}, command(CMD_MOVE_TO_END));
    change({1, 3}, [&] { SendMessageW(dialog, MSG_MOVE_SELECTION, 6, 0); });
    change({5}, command(CMD_SORT_BY_DATE));
    change({0, 5}, command(IDC_DELETE));
    change({}, command(IDC_DELETE));
    change({}, [&] { Drop({L"b.jpg", L"a.jpg"}); });
    const Seen last = Now();

    for (size_t step = before.size(); step-- > 0;) {
        Command(CMD_UNDO);
        EXPECT_EQ(Now(), before[step]) << "Ctrl+Z back to before change " << step;
    }
    Command(CMD_UNDO);
    EXPECT_EQ(Now(), before[0]) << "nothing before the first change";
    for (size_t step = 1; step <= before.size(); ++step) {
        Command(CMD_REDO);
        EXPECT_EQ(Now(), step < before.size() ? before[step] : last)
            << "Ctrl+Y to after change " << step - 1;
    }
    Command(CMD_REDO);
    EXPECT_EQ(Now(), last) << "nothing after the last change";
}

// A command that changes nothing leaves nothing to undo and keeps what can be redone;
// a change forgets it.
TEST_F(ListEditingTest, OnlyChangesAreStepsAndANewChangeForgetsTheRedo)
{
    DropSix();
    Select({0});
    Command(IDC_UP);
    Command(CMD_TURN_RIGHT);
    Command(CMD_UNDO);
    const Seen unturned = Now();
    Select({0});
    Command(IDC_UP);
    Command(CMD_REDO);
    EXPECT_EQ(Now().texts[0], L"a.jpg [90\u00B0]");
    Command(CMD_UNDO);
    EXPECT_EQ(Now(), unturned);
    Select({0});
    Command(IDC_DOWN);
    Command(CMD_REDO);
    EXPECT_EQ(Now().texts, Lettered("bacdef"));
    EXPECT_EQ(testState.history.undo.size(), 2u);
}

// kUndoSteps (at least 100) turns back, each restored; the changes before them are
// forgotten, and so the list holds its entries after every Ctrl+Z that is left.
TEST_F(ListEditingTest, KeepsTheLastHundredSteps)
{
    static_assert(kUndoSteps >= 100, "at least 100 steps");
    DropSix();
    Select({0});
    const int turns = int(kUndoSteps) + 5;
    for (int turn = 0; turn < turns; ++turn)
        Command(CMD_TURN_RIGHT);
    const wchar_t* const texts[] = {L"a.jpg", L"a.jpg [90\u00B0]", L"a.jpg [180\u00B0]",
                                    L"a.jpg [270\u00B0]"};
    for (int step = 1; step <= int(kUndoSteps); ++step) {
        Command(CMD_UNDO);
        ASSERT_EQ(Now().texts[0], texts[(turns - step) % 4]) << "undo " << step;
    }
    Command(CMD_UNDO);
    EXPECT_EQ(Now().texts[0], texts[5 % 4]);
    EXPECT_EQ(testState.sourceList.size(), 6u);
}

POINT ItemCorner(HWND listBox, int item, bool bottom)
{
    RECT rect = {};
    SendMessageW(listBox, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rect));
    POINT corner = {rect.left, bottom ? rect.bottom : rect.top};
    ClientToScreen(listBox, &corner);
    return corner;
}

LPARAM InsideItem(HWND listBox, int item)
{
    const POINT corner = ItemCorner(listBox, item, false);
    return MAKELPARAM(corner.x + 10, corner.y + 3);
}

TEST_F(ListEditingTest, ContextMenuHoldsTheListsCommandsInOrder)
{
    DropSix();
    SetForegroundWindow(dialog);
    Select({1});
    SendMessageW(listBox, LB_SETCARETINDEX, 1, FALSE);
    PumpMessages();
    const ShownMenu menu = OpenContextMenu(dialog, listBox, LPARAM(-1));
    EXPECT_EQ(menu.texts,
              (Names{L"右に90°回転\tCtrl+R", L"左に90°回転\tCtrl+L", L"", L"名前順に並べ替え",
                     L"撮影日時順に並べ替え", L"逆順にする", L"フォルダーごとにPDFを作成...", L"",
                     L"元に戻す\tCtrl+Z", L"削除\tDelete", L"", L"表示"}));
    EXPECT_EQ(std::vector<UINT>(menu.ids.begin(), menu.ids.end() - 1),
              (std::vector<UINT>{CMD_TURN_RIGHT, CMD_TURN_LEFT, 0, CMD_SORT_BY_NAME,
                                 CMD_SORT_BY_DATE, CMD_REVERSE, CMD_FOLDER_PDFS, 0, CMD_UNDO,
                                 IDC_DELETE, 0}));
    EXPECT_EQ(menu.greyed, std::vector<bool>(12, false));
    // From the keyboard it opens below the entry with the focus rectangle.
    const POINT below = ItemCorner(listBox, 1, true);
    EXPECT_EQ(menu.window.left, below.x);
    EXPECT_EQ(menu.window.top, below.y);
    EXPECT_EQ(Now().selected, std::vector<int>{1});
}

TEST_F(ListEditingTest, UndoIsGreyedWithNothingToUndo)
{
    const ShownMenu menu = OpenContextMenu(dialog, listBox, LPARAM(-1));
    ASSERT_EQ(menu.greyed.size(), 12u);
    EXPECT_TRUE(menu.greyed[8]);
}

// The right button on an entry outside the selection makes it the selection; on an
// entry inside it, the selection stays as it is.
TEST_F(ListEditingTest, RightClickSelectsTheEntryClickedUnlessItIsSelected)
{
    DropSix();
    Select({1, 2});
    OpenContextMenu(dialog, listBox, InsideItem(listBox, 4));
    EXPECT_EQ(Now().selected, std::vector<int>{4});
    EXPECT_EQ(SendMessageW(listBox, LB_GETCARETINDEX, 0, 0), 4);
    Select({1, 2});
    OpenContextMenu(dialog, listBox, InsideItem(listBox, 2));
    EXPECT_EQ(Now().selected, (std::vector<int>{1, 2}));
}

// What the progress window showed when the test's timer found it.
struct ProgressWatch {
    HWND owner = nullptr;
    HWND window = nullptr;
    std::wstring text;
    bool ownerDisabled = false;
};
ProgressWatch progressWatch;

// On the pump's tick, once the window shows: its label, then its キャンセル.
void CALLBACK PressCancelOnceShown(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND window = FindWindowW(L"#32770", L"Quirewick");
    if (!window || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != progressWatch.owner)
        return;
    KillTimer(nullptr, timer);
    wchar_t text[128] = {};
    GetDlgItemTextW(window, IDC_PROGRESS_TEXT, text, 128);
    progressWatch.window = window;
    progressWatch.text = text;
    progressWatch.ownerDisabled = !IsWindowEnabled(progressWatch.owner);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Work longer than half a second shows the progress window over the disabled owner with
// the caller's text; キャンセル stops the work.
TEST(RunWithProgress, ShowsTheWindowForLongWorkAndCancelStopsIt)
{
    HWND owner = CreateHiddenOwner(L"QwProgressOwner");
    ShowWindow(owner, SW_SHOWNOACTIVATE);
    progressWatch = ProgressWatch();
    progressWatch.owner = owner;
    SetTimer(nullptr, 0, 50, PressCancelOnceShown);
    size_t unitsDone = 0;
    const DWORD start = GetTickCount();
    const bool ran = RunWithProgress(owner, L"読んでいます %u / %u", 40,
                                     [&unitsDone](const std::atomic<bool>& stop,
                                                  const std::function<void(size_t)>& progress) {
                                         for (size_t unit = 1; unit <= 40 && !stop; ++unit) {
                                             Sleep(50);
                                             unitsDone = unit;
                                             progress(unit);
                                         }
                                     });
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_TRUE(ran);
    ASSERT_NE(progressWatch.window, nullptr);
    EXPECT_GE(elapsed, 450u) << "the window waited for half a second";
    const std::wstring& text = progressWatch.text;
    EXPECT_EQ(text.rfind(L"読んでいます ", 0), 0u);
    EXPECT_NE(text.find(L" / 40"), std::wstring::npos);
    EXPECT_TRUE(progressWatch.ownerDisabled);
    EXPECT_LT(unitsDone, 40u) << "キャンセル stopped the work";
    EXPECT_FALSE(IsWindow(progressWatch.window));
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

}  // namespace
