// The working folder and the temporary JPEG under a profile whose name the ANSI code
// page cannot spell: Japanese code page 932 (ctest runs this test in the ja_JP.UTF-8
// locale) and a temporary folder named with "Zoë" and "김민지", set for this process only.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/test_state.h"
#include "app/main_dialog.h"
#include "pdf/assemble.h"
#include "resources/resource.h"
#include "tests/common/main_dialog_run.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kProfileName[] = L"Zoë 김민지";

std::string ReadStart(const fs::path& path, size_t count)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes(count, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), DWORD(count), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

class WorkFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        profile = fs::path(CurrentFolder()) / kProfileName;
        fs::remove_all(profile);
        temp = profile / L"AppData" / L"Local" / L"Temp";
        pictures = profile / L"Pictures";
        fs::create_directories(temp);
        fs::create_directories(pictures);
        // As the system gives it: with the separator at the end.
        const std::wstring tempText = temp.wstring() + L"\\";
        SetEnvironmentVariableW(L"TMP", tempText.c_str());
        SetEnvironmentVariableW(L"TEMP", tempText.c_str());
    }

    void TearDown() override
    {
        CloseMainDialog(dialog);
        DeleteFileW(SettingsFilePath().c_str());
        fs::remove_all(profile);
    }

    fs::path profile, temp, pictures;
    HWND dialog = nullptr;
};

TEST_F(WorkFolderTest, PngEntryGetsItsPageUnderAProfileTheCodePageCannotName)
{
    ASSERT_EQ(GetACP(), 932u) << "the test runs in the ja_JP.UTF-8 locale";
    BOOL lost = FALSE;
    char narrow[64] = {};
    WideCharToMultiByte(CP_ACP, 0, kProfileName, -1, narrow, sizeof narrow, nullptr, &lost);
    ASSERT_TRUE(lost) << "a narrow path could not name this profile";

    dialog = OpenMainDialog();
    ASSERT_NE(dialog, nullptr);
    const fs::path workFolder = temp / L"Quirewick";
    EXPECT_EQ(fs::path(testState.workFolder), workFolder);
    EXPECT_TRUE(fs::is_directory(workFolder));

    const fs::path png = pictures / L"写真 Zoë.png";
    const fs::path jpeg = pictures / L"김민지.jpg";
    ASSERT_TRUE(CopyFileW(QW_PDF_FIXTURES L"/red.png", png.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(QW_PDF_FIXTURES L"/blue.jpg", jpeg.c_str(), FALSE));
    const fs::path output = pictures / L"アルバム Zoë 김민지.pdf";
    Settings settings;
    settings.quality = 90;
    const AssemblyResult result = AssemblePdf(std::vector<std::wstring>{png.wstring(), jpeg.wstring()}, settings,
                                              output.c_str(), testState.workFolder);
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(result.pageCount, 2);
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(ReadStart(output, 5), "%PDF-");
    // The re-encoded JPEG was temporary wherever it was made.
    EXPECT_TRUE(fs::is_directory(workFolder) && fs::is_empty(workFolder));
    EXPECT_FALSE(fs::exists(temp / L"Quirewick.jpg"));

    SendMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(fs::exists(workFolder));
}

}  // namespace
