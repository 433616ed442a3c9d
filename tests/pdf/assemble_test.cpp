// PDF assembly on real files. The PDFs stay in the test's folder, where the host-side
// check (check_assembly.py) reads them with qpdf and poppler.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "pdf/assemble.h"
#include "tests/common/page_flags.h"

namespace {

std::wstring CurrentFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return folder + L"\\" + name;
}

std::wstring TempJpegPath()
{
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    PathCombineW(path, folder, L"Quirewick.jpg");
    return path;
}

void WriteText(const std::wstring& path, const char* text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text, DWORD(strlen(text)), &written, nullptr);
    CloseHandle(file);
}

std::string ReadText(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buffer[256] = {};
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer - 1, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

Settings ImageSizePages()
{
    Settings settings;
    settings.size = 1;
    return settings;
}

// Sources are copied under the names a case needs into a scratch folder below the
// system's temporary folder, removed after each test.
class AssembleTest : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        sources = Join(temp, L"quirewick_assemble_" + std::to_wstring(GetCurrentProcessId()));
        CreateDirectoryW(sources.c_str(), nullptr);
        DeleteFileW(TempJpegPath().c_str());
    }

    void TearDown() override
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(Join(sources, L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW(Join(sources, found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(sources.c_str());
        DeleteFileW(TempJpegPath().c_str());
    }

    std::wstring Source(const wchar_t* fixture, const wchar_t* name)
    {
        const std::wstring path = Join(sources, name);
        EXPECT_TRUE(CopyFileW(Join(Join(CurrentFolder(), L"fixtures"), fixture).c_str(),
                              path.c_str(), FALSE));
        return path;
    }

    std::wstring TextSource(const wchar_t* name)
    {
        const std::wstring path = Join(sources, name);
        WriteText(path, "not an image\n");
        return path;
    }

    static std::wstring Output(const wchar_t* name) { return Join(CurrentFolder(), name); }

    // Whether the assembly reports the PDF as made.
    bool Created(const SourceList& list, const Settings& settings, const std::wstring& output)
    {
        return AssemblePdf(list, settings, output.c_str(), sources.c_str()).outcome ==
               AssemblyOutcome::created;
    }

    std::wstring sources;
};

TEST_F(AssembleTest, UndecodableEntryGetsNoPage)
{
    const SourceList list = {Source(L"red.png", L"red.png"), TextSource(L"notes.txt"),
                             Source(L"blue.jpg", L"blue.jpg")};
    EXPECT_TRUE(Created(list, ImageSizePages(), Output(L"mixed.pdf")));
}

TEST_F(AssembleTest, OnlyJpgAndJpegExtensionsAreEmbeddedAsTheyAre)
{
    const SourceList list = {
        Source(L"blue.jpg", L"upper.JPG"),  Source(L"blue.jpg", L"mixed.Jpeg"),
        Source(L"blue.jpg", L"plain.jpe"),  Source(L"blue.jpg", L"plain.jfif"),
        Source(L"blue.jpg", L"noextension"), Source(L"red.png", L"red.png"),
    };
    EXPECT_TRUE(Created(list, ImageSizePages(), Output(L"extensions.pdf")));
}

TEST_F(AssembleTest, JpegNamedFileTheWriterRefusesIsReencoded)
{
    const SourceList list = {Source(L"red.png", L"png_bytes.jpg"),
                             Source(L"arithmetic.jpg", L"arithmetic.jpg")};
    EXPECT_TRUE(Created(list, ImageSizePages(), Output(L"reencoded.pdf")));
    EXPECT_FALSE(PathFileExistsW(TempJpegPath().c_str()));
}

TEST_F(AssembleTest, NothingDecodableWritesNoFile)
{
    const SourceList list = {TextSource(L"notes.txt"), Join(sources, L"missing.png")};
    DeleteFileW(Output(L"empty.pdf").c_str());
    const AssemblyResult result =
        AssemblePdf(list, ImageSizePages(), Output(L"empty.pdf").c_str(), sources.c_str());
    EXPECT_EQ(result.outcome, AssemblyOutcome::noImages);
    EXPECT_EQ(result.skipped, list);
    EXPECT_FALSE(PathFileExistsW(Output(L"empty.pdf").c_str()));
}

TEST_F(AssembleTest, ReencodingLeavesNoTemporaryJpeg)
{
    WriteText(TempJpegPath(), "left by someone else");
    const SourceList list = {Source(L"red.png", L"red.png"), Source(L"red.png", L"again.png")};
    EXPECT_TRUE(Created(list, ImageSizePages(), Output(L"two_png.pdf")));
    EXPECT_FALSE(PathFileExistsW(TempJpegPath().c_str()));
}

TEST_F(AssembleTest, JpegSourcesLeaveAnExistingTemporaryFileAlone)
{
    WriteText(TempJpegPath(), "left by someone else");
    const SourceList list = {Source(L"blue.jpg", L"blue.jpg"), Source(L"blue.jpg", L"b.JPEG")};
    EXPECT_TRUE(Created(list, ImageSizePages(), Output(L"jpeg_only.pdf")));
    EXPECT_EQ(ReadText(TempJpegPath()), "left by someone else");
}

TEST_F(AssembleTest, OutputThatCannotBeWrittenIsAFailureAndLeavesNoFile)
{
    const SourceList list = {Source(L"blue.jpg", L"blue.jpg")};
    const std::wstring existingFolder = Join(sources, L"taken.pdf");
    CreateDirectoryW(existingFolder.c_str(), nullptr);
    const std::wstring unwritable[] = {
        Join(sources, L"missing\\out.pdf"),
        existingFolder,  // the name is taken by a folder
        L"Z:\\proc\\quirewick.pdf",  // a folder that accepts no new files, even for root
    };
    for (const std::wstring& output : unwritable) {
        SCOPED_TRACE(std::string(output.begin(), output.end()));
        EXPECT_FALSE(Created(list, ImageSizePages(), output));
        if (output == existingFolder) {
            EXPECT_TRUE(PathIsDirectoryW(output.c_str()));
        } else {
            EXPECT_FALSE(PathFileExistsW(output.c_str()));
        }
    }
    RemoveDirectoryW(existingFolder.c_str());
}

TEST(ReadJpegBlock, AnswersZeroForAShortReadOrABadSeek)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = Join(temp, L"quirewick_block_" + std::to_wstring(GetCurrentProcessId()));
    WriteText(path, "0123456789");
    FILE* stream = nullptr;
    ASSERT_EQ(_wfopen_s(&stream, path.c_str(), L"rb"), 0);
    unsigned char buffer[16] = {};
    EXPECT_EQ(ReadJpegBlock(stream, 2, buffer, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "2345");
    EXPECT_EQ(ReadJpegBlock(stream, 8, buffer, 4), 0);   // two bytes left
    EXPECT_EQ(ReadJpegBlock(stream, 0x7FFFFFFF, buffer, 1), 0);
    fclose(stream);
    DeleteFileW(path.c_str());
}

// Page size and placement under several settings; check_assembly.py renders each
// page and finds the red image's rectangle.
struct LayoutCase {
    const wchar_t* output;
    Settings settings;
};

TEST_F(AssembleTest, PagesFollowTheLayoutSettings)
{
    const LayoutCase cases[] = {
        {L"layout_portrait.pdf", PageFlags(0, 0, 0, 0, 0)},
        {L"layout_landscape.pdf", PageFlags(0, 1, 0, 0, 0)},
        {L"layout_margin_top.pdf", PageFlags(0, 0, 1, 1, 0)},
        {L"layout_no_enlarge.pdf", PageFlags(0, 0, 0, 0, 1)},
        {L"layout_image_size.pdf", PageFlags(1, 1, 1, 1, 1)},
    };
    const SourceList list = {Source(L"red.png", L"red.png")};
    for (const LayoutCase& c : cases)
        EXPECT_TRUE(Created(list, c.settings, Output(c.output)));
}

}  // namespace
