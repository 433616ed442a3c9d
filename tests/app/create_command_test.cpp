// The Create command with its real save dialog and message boxes, worked from inside
// their own modal loops the way a person would: a thread timer set by the test fires
// there, reads what each window shows, types a file name and presses a button.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/create_command.h"
#include "tests/common/bmp_file.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t Completion[] = L"PDFを作成しました。";
constexpr wchar_t Failure[] = L"上書きできませんでした。";
constexpr int FileNameCombo = 0x47c;  // cmb13 of the Explorer-style dialog
constexpr int FileNameEdit = 0x480;   // edt1, the older dialog's name box
constexpr int FilterCombo = 0x470;    // cmb1
constexpr int MessageTextId = 0xFFFF;
constexpr int MessageIconId = 0x440;  // stc1

// One window the command opened, as the test found it.
struct SeenWindow {
    std::string kind;             // "save" or "box"
    std::wstring title;
    std::wstring text;            // box: its message; save: the file name box
    std::wstring filters;         // save: the type list's entries, '|' between them
    std::string buttons;          // box: the visible buttons
    int defaultButton = 0;        // box: the one Enter presses
    std::string icon;             // box: "warning", "error", "none" or "other"
    bool ownedByMainDialog = false;
};

// The answer to the next window that opens.
struct Answer {
    const wchar_t* typed = nullptr;   // save dialog: the file name typed, null for Cancel
    bool asProposed = false;          // save dialog: OK on the name it opened with
    int button = 0;                   // message box: the button pressed
    std::function<void()> meanwhile;  // what else happens while the window is open
};

Answer TypeName(const wchar_t* name)
{
    return Answer{name, false, 0, {}};
}
Answer CancelDialog()
{
    return Answer{};
}
Answer TakeProposal()
{
    return Answer{nullptr, true, 0, {}};
}
Answer Click(int button, std::function<void()> meanwhile = {})
{
    return Answer{nullptr, false, button, std::move(meanwhile)};
}

struct Driver {
    HWND owner = nullptr;
    std::vector<Answer> answers;
    size_t nextAnswer = 0;
    std::vector<SeenWindow> seen;
    std::vector<HWND> handled;
    int lingering = 0;
    bool busy = false;
};
Driver driver;

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

BOOL CALLBACK CollectDialogs(HWND window, LPARAM result)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (wcscmp(className, L"#32770") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(result)->push_back(window);
    return TRUE;
}

HWND FileNameBox(HWND dialog)
{
    for (int id : {FileNameCombo, FileNameEdit}) {
        HWND control = GetDlgItem(dialog, id);
        if (control && IsWindowVisible(control))
            return control;
    }
    return nullptr;
}

std::string IconOf(HWND box)
{
    HWND icon = GetDlgItem(box, MessageIconId);
    HICON shown = icon && IsWindowVisible(icon)
                      ? reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0))
                      : nullptr;
    if (!shown)
        return "none";
    if (shown == LoadIconW(nullptr, IDI_WARNING))
        return "warning";
    if (shown == LoadIconW(nullptr, IDI_ERROR))
        return "error";
    return "other";
}

SeenWindow LookAtBox(HWND box)
{
    SeenWindow seen;
    seen.kind = "box";
    seen.title = TextOf(box);
    seen.text = TextOf(GetDlgItem(box, MessageTextId));
    const std::pair<int, const char*> buttons[] = {
        {IDOK, "OK"}, {IDCANCEL, "Cancel"}, {IDYES, "Yes"}, {IDNO, "No"}};
    for (const auto& [id, name] : buttons) {
        HWND button = GetDlgItem(box, id);
        if (!button || !IsWindowVisible(button))
            continue;
        seen.buttons += seen.buttons.empty() ? name : std::string(" ") + name;
        if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            seen.defaultButton = id;
    }
    seen.icon = IconOf(box);
    return seen;
}

SeenWindow LookAtSaveDialog(HWND dialog)
{
    SeenWindow seen;
    seen.kind = "save";
    seen.title = TextOf(dialog);
    seen.text = TextOf(FileNameBox(dialog));
    HWND filters = GetDlgItem(dialog, FilterCombo);
    const LRESULT count = SendMessageW(filters, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        wchar_t entry[256] = {};
        SendMessageW(filters, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(entry));
        seen.filters += (index ? L"|" : L"") + std::wstring(entry);
    }
    return seen;
}

void Press(HWND window, int id)
{
    SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0);
}

void Respond(HWND window, bool isSaveDialog)
{
    if (driver.nextAnswer == driver.answers.size()) {
        // Nothing more was expected; close it so the test ends and reports it.
        if (isSaveDialog)
            Press(window, IDCANCEL);
        else
            Press(window, IsWindowVisible(GetDlgItem(window, IDNO)) ? IDNO : IDOK);
        return;
    }
    const Answer& answer = driver.answers[driver.nextAnswer++];
    if (answer.meanwhile)
        answer.meanwhile();
    if (isSaveDialog && (answer.typed || answer.asProposed)) {
        if (answer.typed)
            SetWindowTextW(FileNameBox(window), answer.typed);
        Press(window, IDOK);
    } else if (isSaveDialog) {
        Press(window, IDCANCEL);
    } else {
        Press(window, answer.button);
    }
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (driver.busy)
        return;
    std::vector<HWND> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialogs, reinterpret_cast<LPARAM>(&dialogs));
    for (HWND window : dialogs) {
        if (std::find(driver.handled.begin(), driver.handled.end(), window) != driver.handled.end()) {
            // Answered, yet still open: fail rather than hang.
            if (++driver.lingering == 300) {
                ADD_FAILURE() << "a window stayed open after its answer";
                EndDialog(window, IDCANCEL);
            }
            continue;
        }
        const bool isBox = GetDlgItem(window, MessageTextId) != nullptr;
        if (!isBox && !FileNameBox(window))
            continue;  // not ready yet
        driver.busy = true;
        driver.handled.push_back(window);
        SeenWindow seen = isBox ? LookAtBox(window) : LookAtSaveDialog(window);
        seen.ownedByMainDialog = GetWindow(window, GW_OWNER) == driver.owner;
        driver.seen.push_back(seen);
        Respond(window, !isBox);
        driver.busy = false;
        return;
    }
}

// Runs the command over the answers given; returns the windows it opened, in order.
std::vector<SeenWindow> RunCreate(HWND owner, std::vector<Answer> answers)
{
    driver = Driver{};
    driver.owner = owner;
    driver.answers = std::move(answers);
    // Without OFN_NOCHANGEDIR the save dialog moves the current folder; the test's
    // own folders are found from where it started.
    const fs::path startFolder = fs::current_path();
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, OnTick);
    RunCreateCommand(owner, appState.sourceList);
    KillTimer(nullptr, timer);
    fs::current_path(startFolder);
    return driver.seen;
}

std::string Narrow(const std::wstring& text)
{
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

void PrintTo(const SeenWindow& seen, std::ostream* out)
{
    *out << seen.kind << " \"" << Narrow(seen.title) << "\" \"" << Narrow(seen.text) << "\"";
    if (seen.kind == "box")
        *out << " [" << seen.buttons << "] icon " << seen.icon;
}

void ExpectBox(const SeenWindow& seen, const std::wstring& text, const char* buttons,
               const char* icon)
{
    EXPECT_EQ(seen.kind, "box");
    EXPECT_EQ(seen.title, L"Quirewick");
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.buttons, buttons);
    EXPECT_EQ(seen.icon, icon);
    EXPECT_TRUE(seen.ownedByMainDialog);
}

void ExpectCompletionBox(const SeenWindow& seen)
{
    ExpectBox(seen, Completion, "OK", "none");
}

void ExpectFailureBox(const SeenWindow& seen)
{
    ExpectBox(seen, Failure, "OK", "error");
}

void ExpectQuestion(const SeenWindow& seen, const std::wstring& fileName)
{
    ExpectBox(seen, fileName + L"はすでに存在します。\n上書きしますか？", "Yes No", "warning");
    EXPECT_EQ(seen.defaultButton, IDYES);
}

void ExpectSaveDialog(const SeenWindow& seen)
{
    EXPECT_EQ(seen.kind, "save");
    EXPECT_EQ(seen.filters, L"PDF File(*.pdf)");
    EXPECT_TRUE(seen.ownedByMainDialog);
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::wstring> FileNamesIn(const fs::path& folder)
{
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

class CreateCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CreateCommandTestOwner";
        RegisterClassW(&windowClass);
        // Stands in for the main dialog: hidden, top-level, of this module.
        owner = CreateWindowExW(0, windowClass.lpszClassName, L"Quirewick", WS_OVERLAPPEDWINDOW,
                                0, 0, 300, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);

        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        folder = fs::current_path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder / "images");
        for (int index = 0; index < 3; ++index) {
            const fs::path image = folder / "images" / (L"page" + std::to_wstring(index) + L".bmp");
            // Not JPEG files, so each is re-encoded on its way in.
            WriteSolidBmp(image.wstring(), 40 + 10 * index, 30, RGB(80 * index, 0, 0));
            appState.sourceList.push_back(image.wstring());
        }
        appState.settings = Settings{};
        appState.outputPath[0] = L'\0';
    }

    void TearDown() override
    {
        DestroyWindow(owner);
        appState.sourceList.clear();
        if (!keepFolder) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

    // Opens the dialog in the test's folder, as a previous Create there would.
    void ProposeFolder() { wcscpy_s(appState.outputPath, (folder / L"proposal.pdf").c_str()); }

    std::wstring Path(const wchar_t* name) const { return (folder / name).wstring(); }

    HWND owner = nullptr;
    fs::path folder;
    bool keepFolder = false;
};

TEST_F(CreateCommandTest, CancelInTheSaveDialogDoesNothing)
{
    ProposeFolder();
    const std::wstring proposal = appState.outputPath;
    const auto seen = RunCreate(owner, {CancelDialog()});
    ASSERT_EQ(seen.size(), 1u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    EXPECT_EQ(appState.outputPath, proposal);
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::wstring>{L"images"});
}

struct TypedName {
    const wchar_t* typed;
    const wchar_t* written;
};

void PrintTo(const TypedName& name, std::ostream* out)
{
    *out << Narrow(name.typed);
}

class CreateCommandNameTest : public CreateCommandTest,
                              public testing::WithParamInterface<TypedName> {};

TEST_P(CreateCommandNameTest, WritesThePdfUnderTheCompletedName)
{
    ProposeFolder();
    const auto seen = RunCreate(owner, {TypeName(GetParam().typed), Click(IDOK)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectSaveDialog(seen[0]);
    ExpectCompletionBox(seen[1]);
    EXPECT_EQ(appState.outputPath, Path(GetParam().written));
    EXPECT_EQ(FileNamesIn(folder), (std::vector<std::wstring>{L"images", GetParam().written}));
    EXPECT_EQ(ReadFile(folder / GetParam().written).substr(0, 5), "%PDF-");
}

INSTANTIATE_TEST_SUITE_P(Names, CreateCommandNameTest,
                         testing::Values(TypedName{L"report", L"report.pdf"},
                                         // Any extension is kept as typed, case included.
                                         TypedName{L"report.PDF", L"report.PDF"},
                                         TypedName{L"report.txt", L"report.txt"},
                                         TypedName{L"scan.2024", L"scan.2024"}));

// The PDF stays in the test's output folder for the host check of its pages.
TEST_F(CreateCommandTest, WritesOnePagePerEntryAndProposesThePathNextTime)
{
    keepFolder = true;
    const SourceList listBefore = appState.sourceList;
    const std::wstring typed = Path(L"report");
    auto seen = RunCreate(owner, {TypeName(typed.c_str()), Click(IDOK)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectCompletionBox(seen[1]);
    EXPECT_EQ(appState.sourceList, listBefore);
    EXPECT_EQ(ReadFile(folder / "report.pdf").substr(0, 5), "%PDF-");
    const std::string written = ReadFile(folder / "report.pdf");

    // Next time the dialog opens on the same full path: OK on it as it stands
    // returns that path and asks about that very file.
    seen = RunCreate(owner, {TakeProposal(), Click(IDNO)});
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    EXPECT_EQ(seen[0].text, L"report.pdf");
    EXPECT_EQ(appState.outputPath, Path(L"report.pdf"));
    ExpectQuestion(seen[1], L"report.pdf");
    EXPECT_EQ(ReadFile(folder / "report.pdf"), written);
    EXPECT_EQ(appState.sourceList, listBefore);
}

struct OverwriteCase {
    const char* name;
    int answer;
    bool replaced;
};

void PrintTo(const OverwriteCase& overwrite, std::ostream* out)
{
    *out << overwrite.name;
}

class CreateCommandOverwriteTest : public CreateCommandTest,
                                   public testing::WithParamInterface<OverwriteCase> {};

TEST_P(CreateCommandOverwriteTest, AsksAboutTheFileNameOnly)
{
    std::ofstream(folder / "report.pdf") << "old";
    ProposeFolder();
    std::vector<Answer> answers = {TypeName(L"report"), Click(GetParam().answer)};
    if (GetParam().replaced)
        answers.push_back(Click(IDOK));
    const auto seen = RunCreate(owner, answers);
    ASSERT_EQ(seen.size(), answers.size()) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], L"report.pdf");
    if (GetParam().replaced) {
        ExpectCompletionBox(seen[2]);
        EXPECT_EQ(ReadFile(folder / "report.pdf").substr(0, 5), "%PDF-");
    } else {
        EXPECT_EQ(ReadFile(folder / "report.pdf"), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CreateCommandOverwriteTest,
                         testing::Values(OverwriteCase{"No", IDNO, false},
                                         OverwriteCase{"Yes", IDYES, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreateCommandTest, ReadOnlyFileGivesTheErrorBoxAndStays)
{
    const fs::path existing = folder / "report.pdf";
    std::ofstream(existing) << "old";
    ASSERT_TRUE(SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_READONLY));
    ProposeFolder();
    const auto seen = RunCreate(owner, {TypeName(L"report"), Click(IDYES), Click(IDOK)});
    const DWORD attributes = GetFileAttributesW(existing.c_str());
    SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], L"report.pdf");
    ExpectFailureBox(seen[2]);
    EXPECT_EQ(ReadFile(existing), "old");
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY));
}

// The output folder disappears while the question is open (a drive pulled, a folder
// removed elsewhere): nothing is left to delete, the save itself fails, and that
// failure is reported, not a completion.
TEST_F(CreateCommandTest, FailedSaveGivesTheErrorBox)
{
    const fs::path output = folder / "gone";
    fs::create_directories(output);
    std::ofstream(output / "report.pdf") << "old";
    const std::wstring typed = (output / "report").wstring();
    auto removeFolder = [&] { fs::remove_all(output); };
    const auto seen = RunCreate(owner, {TypeName(typed.c_str()), Click(IDYES, removeFolder),
                                        Click(IDOK)});
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], L"report.pdf");
    ExpectFailureBox(seen[2]);
    EXPECT_FALSE(fs::exists(output));
}

// The question names a file of the longest name the system allows, 255 characters,
// next to the fixed text: more than a 260-character question buffer would take.
TEST_F(CreateCommandTest, QuestionHoldsTheLongestFileName)
{
    const std::wstring longName = std::wstring(251, L'n') + L".pdf";
    const fs::path existing = fs::path(L"C:\\") / longName;
    std::ofstream(existing) << "old";
    wcscpy_s(appState.outputPath, existing.c_str());
    const auto seen = RunCreate(owner, {TakeProposal(), Click(IDNO)});
    const std::string content = ReadFile(existing);
    fs::remove(existing);
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    ExpectQuestion(seen[1], longName);
    EXPECT_EQ(content, "old");
}

}  // namespace
