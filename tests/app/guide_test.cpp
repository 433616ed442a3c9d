// The release's texts as Notepad reads them (UTF-8 after a byte-order mark, CRLF line
// ends), and the guide against the program itself: every accelerator the program makes
// is in the guide's key table, every menu item, button and setting is named in it, and
// the menus' key hints are the accelerators of their commands. A key, a command or a
// setting added to the program but not to the guide fails here.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/accelerators.h"
#include "resources/resource.h"
#include "tests/common/dialog_template.h"
#include "tests/common/menu_items.h"

namespace {

std::string ReadBytes(const wchar_t* name)
{
    std::ifstream file(std::filesystem::path(QW_TEXTS_DIR) / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Strict UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool DecodeUtf8(const std::string& bytes, std::wstring* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                           int(bytes.size()), nullptr, 0);
    if (length <= 0)
        return false;
    text->assign(length, L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                        text->data(), length);
    return true;
}

std::wstring Guide()
{
    std::wstring text;
    const std::string bytes = ReadBytes(L"使い方.txt");
    DecodeUtf8(bytes.size() >= 3 ? bytes.substr(3) : bytes, &text);
    return text;
}

class ReleaseTextTest : public testing::TestWithParam<const wchar_t*> {};

TEST_P(ReleaseTextTest, IsUtf8AfterAByteOrderMarkWithCrlfLineEnds)
{
    const std::string bytes = ReadBytes(GetParam());
    ASSERT_GT(bytes.size(), 1000u) << "no text at " << QW_TEXTS_DIR;
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << "a byte-order mark first";
    std::wstring text;
    EXPECT_TRUE(DecodeUtf8(bytes.substr(3), &text)) << "UTF-8 throughout";
    size_t bareEnds = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r'))
            ++bareEnds;
        if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'))
            ++bareEnds;
    }
    EXPECT_EQ(bareEnds, 0u) << "every line ends in CR LF";
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << "the last line too";
}

INSTANTIATE_TEST_SUITE_P(Texts, ReleaseTextTest,
                         testing::Values(L"使い方.txt", L"LICENSE.txt", L"THIRD-PARTY-NOTICES.txt"));

// An accelerator as the guide and the menus write it: Ctrl+Shift+1, Ctrl+↑, Delete.
// Empty for a key the guide has no name for.
std::wstring KeyName(const ACCEL& accelerator)
{
    std::wstring name;
    if (accelerator.fVirt & FCONTROL)
        name += L"Ctrl+";
    if (accelerator.fVirt & FSHIFT)
        name += L"Shift+";
    if (accelerator.fVirt & FALT)
        name += L"Alt+";
    const WORD key = accelerator.key;
    if (!(accelerator.fVirt & FVIRTKEY))
        return name + wchar_t(key);
    static const std::map<WORD, const wchar_t*> names = {
        {VK_ESCAPE, L"Esc"},     {VK_DELETE, L"Delete"},   {VK_INSERT, L"Insert"},
        {VK_BACK, L"Backspace"}, {VK_RETURN, L"Enter"},    {VK_TAB, L"Tab"},
        {VK_SPACE, L"Space"},    {VK_UP, L"↑"},            {VK_DOWN, L"↓"},
        {VK_LEFT, L"←"},         {VK_RIGHT, L"→"},         {VK_HOME, L"Home"},
        {VK_END, L"End"},        {VK_PRIOR, L"Page Up"},   {VK_NEXT, L"Page Down"},
    };
    if (const auto found = names.find(key); found != names.end())
        return name + found->second;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return name + wchar_t(key);
    if (key >= VK_F1 && key <= VK_F24)
        return name + L"F" + std::to_wstring(key - VK_F1 + 1);
    return {};
}

std::vector<ACCEL> ProgramAccelerators()
{
    HACCEL table = CreateAppAccelerators();
    std::vector<ACCEL> entries(CopyAcceleratorTableW(table, nullptr, 0));
    CopyAcceleratorTableW(table, entries.data(), int(entries.size()));
    DestroyAcceleratorTable(table);
    return entries;
}

// The key cells of the guide's table of keys: in the section whose heading names the
// keyboard, each row's text up to the first run of two spaces, where a description
// follows.
std::set<std::wstring> GuideKeys(const std::wstring& guide)
{
    std::set<std::wstring> keys;
    bool inTable = false;
    size_t start = 0;
    while (start < guide.size()) {
        size_t end = guide.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = guide.size();
        const std::wstring line = guide.substr(start, end - start);
        start = end + 2;
        if (line.rfind(L"■", 0) == 0) {
            inTable = line.find(L"キーボード操作") != std::wstring::npos;
            continue;
        }
        const size_t first = line.find_first_not_of(L' ');
        if (!inTable || first == std::wstring::npos)
            continue;
        const size_t gap = line.find(L"  ", first);
        if (gap != std::wstring::npos && line.find_first_not_of(L' ', gap) != std::wstring::npos)
            keys.insert(line.substr(first, gap - first));
    }
    return keys;
}

TEST(Guide, KeyTableHoldsEveryAcceleratorOfTheProgram)
{
    const std::set<std::wstring> keys = GuideKeys(Guide());
    ASSERT_GT(keys.size(), 10u) << "no table of keys in the guide";
    const std::vector<ACCEL> accelerators = ProgramAccelerators();
    ASSERT_GT(accelerators.size(), 10u);
    for (const ACCEL& accelerator : accelerators) {
        const std::wstring name = KeyName(accelerator);
        if (name.empty()) {
            ADD_FAILURE() << "the guide has no name for key " << accelerator.key << " of command "
                          << accelerator.cmd;
            continue;
        }
        EXPECT_EQ(keys.count(name), 1u) << "the key table lacks " << name << " (command "
                                        << accelerator.cmd << ")";
    }
}

// Every item of menu and its submenus, the text before any tab, with the hint after it.
struct MenuItem {
    std::wstring text;
    std::wstring hint;
    UINT id;
};
void CollectItems(HMENU menu, std::vector<MenuItem>& items)
{
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        const MenuItemView item = MenuItemAt(menu, position);
        const size_t tab = item.text.find(L'\t');
        if (!item.separator)
            items.push_back({item.text.substr(0, tab),
                             tab == std::wstring::npos ? L"" : item.text.substr(tab + 1), item.id});
        if (item.submenu)
            CollectItems(item.submenu, items);
    }
}

std::vector<MenuItem> ListMenuItems()
{
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDM_LIST_MENU));
    std::vector<MenuItem> items;
    CollectItems(menu, items);
    DestroyMenu(menu);
    return items;
}

// The texts a person reads on the controls of a dialog: buttons, check boxes and
// labels; group boxes only frame them.
std::vector<std::wstring> ControlTexts(int dialogId)
{
    std::vector<std::wstring> texts;
    const DialogTemplate dialog = ReadDialogTemplate(GetModuleHandleW(nullptr), dialogId);
    EXPECT_TRUE(dialog.valid) << "dialog " << dialogId;
    for (const DialogItemTemplate& item : dialog.items) {
        const bool groupBox = item.windowClass == L"BUTTON" && (item.style & 0xF) == BS_GROUPBOX;
        if ((item.windowClass == L"BUTTON" || item.windowClass == L"STATIC") && !groupBox &&
            !item.text.empty())
            texts.push_back(item.text);
    }
    return texts;
}

TEST(Guide, NamesEveryMenuItemButtonAndSetting)
{
    const std::wstring guide = Guide();
    std::vector<std::wstring> texts;
    for (const MenuItem& item : ListMenuItems())
        texts.push_back(item.text);
    for (int dialog : {IDD_MAIN, IDD_SETTINGS})
        for (const std::wstring& text : ControlTexts(dialog))
            texts.push_back(text);
    wchar_t aboutItem[64] = {};
    LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUT_ITEM, aboutItem, int(std::size(aboutItem)));
    texts.push_back(aboutItem);
    ASSERT_GT(texts.size(), 20u);
    for (const std::wstring& text : texts)
        EXPECT_NE(guide.find(text), std::wstring::npos) << "the guide does not name " << text;
}

TEST(Guide, MenuHintsAreTheAcceleratorsOfTheirCommands)
{
    std::map<UINT, std::set<std::wstring>> keysOf;
    for (const ACCEL& accelerator : ProgramAccelerators())
        keysOf[accelerator.cmd].insert(KeyName(accelerator));
    size_t hints = 0;
    for (const MenuItem& item : ListMenuItems()) {
        if (item.hint.empty())
            continue;
        ++hints;
        EXPECT_EQ(keysOf[item.id].count(item.hint), 1u) << item.text << ": " << item.hint
                                                        << " is no key of command " << item.id;
    }
    EXPECT_GT(hints, 3u);
}

}  // namespace
