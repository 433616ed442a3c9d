// PDF assembly on real files. The PDFs stay in the test's folder, where the host-side
// checks (check_assembly.py, check_orientation.sh) read them with qpdf, poppler, pdf.js
// and ImageMagick. The large PNGs,
// a plasma JPEG and, where the machine allows, a small full volume come from
// assemble_inputs.sh in ../generated/.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "pdf/assemble.h"
#include "pdf/folder_pdfs.h"
#include "pdf/jpeg_data.h"
#include "pdf/orientation.h"
#include "pdf/page_layout.h"
#include "platform/handles.h"
#include "tests/common/bmp_file.h"
#include "tests/common/page_flags.h"
#include "tests/pdf/page_formats.h"

namespace {

using SourceList = std::vector<std::wstring>;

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

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

void WriteText(const std::wstring& path, const char* text)
{
    ASSERT_TRUE(WriteBytes(path, text, strlen(text)));
}

std::string ReadAll(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// Every file in folder with its bytes, in the order the folder lists them.
std::vector<std::pair<std::wstring, std::string>> FolderContents(const std::wstring& folder)
{
    std::vector<std::pair<std::wstring, std::string>> contents;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return contents;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            contents.emplace_back(name, ReadAll(Join(folder, name)));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return contents;
}

// Removes folder with every file and folder in it.
void RemoveFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            const std::wstring path = Join(folder, name);
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolder(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

Settings ImageSizePages()
{
    Settings settings;
    settings.imageSizePage = true;
    return settings;
}

// Sources are copied under the names a case needs into a scratch folder below the
// system's temporary folder; temporary JPEGs go to a working folder of their own,
// and outputs that must not stay to a third. All three are removed after each test.
class AssembleTest : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::wstring base = Join(temp, L"quirewick_assemble_" + std::to_wstring(GetCurrentProcessId()));
        sources = base + L"_sources";
        work = base + L"_work";
        scratch = base + L"_out";
        for (const std::wstring* folder : {&sources, &work, &scratch})
            CreateDirectoryW(folder->c_str(), nullptr);
    }

    void TearDown() override
    {
        // Whatever the outcome, the assembly leaves nothing in its working folder.
        EXPECT_TRUE(FolderContents(work).empty());
        for (const std::wstring* folder : {&sources, &work, &scratch})
            RemoveFolder(*folder);
    }

    std::wstring Source(const wchar_t* fixture, const wchar_t* name)
    {
        const std::wstring path = Join(sources, name);
        EXPECT_TRUE(CopyFileW(Join(Join(CurrentFolder(), L"fixtures"), fixture).c_str(),
                              path.c_str(), FALSE));
        return path;
    }

    static std::wstring Generated(const wchar_t* name)
    {
        return Join(Join(CurrentFolder(), L"..\\generated"), name);
    }

    // The fixture copied as name into the sources' subfolder folder, made when
    // missing; a text file, which gives no page, for a null fixture.
    std::wstring Filed(const wchar_t* folder, const wchar_t* fixture, const wchar_t* name)
    {
        CreateDirectoryW(Join(sources, folder).c_str(), nullptr);
        const std::wstring path = Join(folder, name);
        return fixture ? Source(fixture, path.c_str()) : TextSource(path.c_str());
    }

    std::wstring TextSource(const wchar_t* name)
    {
        const std::wstring path = Join(sources, name);
        WriteText(path, "not an image\n");
        return path;
    }

    // The first size bytes of a 40 x 30 BMP.
    std::wstring CutBmp(const wchar_t* name, size_t size)
    {
        const std::wstring path = Join(sources, name);
        EXPECT_TRUE(WriteSolidBmp(path, 40, 30, RGB(0, 200, 0)));
        std::string bytes = ReadAll(path);
        EXPECT_TRUE(WriteBytes(path, bytes.data(), size));
        return path;
    }

    static std::wstring Output(const wchar_t* name) { return Join(CurrentFolder(), name); }

    AssemblyResult Assemble(const SourceList& list, const Settings& settings,
                            const std::wstring& output, const AssemblyControl& control = {})
    {
        return AssemblePdf(list, settings, output.c_str(), work.c_str(), control);
    }

    bool Created(const SourceList& list, const Settings& settings, const std::wstring& output)
    {
        return Assemble(list, settings, output).outcome == AssemblyOutcome::created;
    }

    std::wstring sources;
    std::wstring work;
    std::wstring scratch;
};

TEST_F(AssembleTest, UndecodableEntryGetsNoPage)
{
    const SourceList list = {Source(L"red.png", L"red.png"), TextSource(L"notes.txt"),
                             Source(L"blue.jpg", L"blue.jpg")};
    const AssemblyResult result = Assemble(list, ImageSizePages(), Output(L"mixed.pdf"));
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(result.pageCount, 2);
    EXPECT_EQ(result.skipped, SourceList{list[1]});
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
}

// A JPEG is embedded only when it is whole: one cut short, or one whose frame claims
// more blocks than its scan holds bits, goes the decode path, which refuses it, so it
// gets no page and is named; the whole one beside them gets its page.
TEST_F(AssembleTest, CutAndForgedJpegsGetNoPageAndAreNamed)
{
    const std::string plasma = ReadAll(Generated(L"plasma.jpg"));
    ASSERT_GT(plasma.size(), 20000u);
    SourceList list = {Generated(L"plasma.jpg")};
    for (int percent : {10, 50, 90}) {
        list.push_back(Join(sources, L"cut_" + std::to_wstring(percent) + L".jpg"));
        ASSERT_TRUE(WriteBytes(list.back(), plasma.data(), plasma.size() * percent / 100));
    }
    // The frame header's height and width (SOF0 of a baseline file) claim 65535 each.
    std::string forged = ReadAll(Join(Join(CurrentFolder(), L"fixtures"), L"blue.jpg"));
    const size_t frame = forged.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    forged.replace(frame + 5, 4, "\xFF\xFF\xFF\xFF");
    list.push_back(Join(sources, L"forged.jpg"));
    ASSERT_TRUE(WriteBytes(list.back(), forged.data(), forged.size()));

    const AssemblyResult result = Assemble(list, ImageSizePages(), Output(L"broken_jpegs.pdf"));
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(result.pageCount, 1);
    EXPECT_EQ(result.skipped, SourceList(list.begin() + 1, list.end()));
}

// What follows a JPEG's end marker (the video a phone appends to a motion photo) is
// left out: the embedded image is the JPEG alone, SOI to EOI (the host check compares).
TEST_F(AssembleTest, BytesAfterTheEndMarkerAreLeftOut)
{
    const std::string photo = ReadAll(Join(Join(CurrentFolder(), L"fixtures"), L"blue.jpg"));
    const std::string motion = photo + std::string(5000, '\x42') + "ftypmp42 and more";
    const std::wstring path = Join(sources, L"motion.jpg");
    ASSERT_TRUE(WriteBytes(path, motion.data(), motion.size()));
    const AssemblyResult result = Assemble({path}, ImageSizePages(), Output(L"motion.pdf"));
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(result.pageCount, 1);
}

// Every page of a TIFF of several pages becomes a page of its own, in order.
TEST_F(AssembleTest, EveryPageOfATiffIsAPage)
{
    const SourceList list = {Generated(L"scan.tif"), Generated(L"plasma.jpg")};
    const AssemblyResult result = Assemble(list, ImageSizePages(), Output(L"tiff_pages.pdf"));
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(result.pageCount, 4);
    EXPECT_TRUE(result.skipped.empty());
}

// An image-size page takes the size the file's resolution states when asked to,
// points = pixels x 72 / dpi; a file that states none keeps a point a pixel. The host
// check reads the page sizes.
TEST_F(AssembleTest, ImageSizePagesFollowTheStatedResolution)
{
    const SourceList list = {Generated(L"dpi300.png"), Generated(L"dpi150x100.jpg"),
                             Generated(L"no_dpi.png")};
    Settings settings = ImageSizePages();
    EXPECT_TRUE(Created(list, settings, Output(L"pixel_pages.pdf")));
    settings.pageFromResolution = true;
    EXPECT_TRUE(Created(list, settings, Output(L"resolution_pages.pdf")));
}

// The binding, spreads and bookmarks the settings ask for, in every combination, on a
// list from several folders and on one from one folder: books_BINDING_LAYOUT_OUTLINE_
// LIST.pdf, which check_books.py reads back with qpdf, pdf.js and pdfinfo.
TEST_F(AssembleTest, BooksTakeTheirBindingSpreadsAndBookmarks)
{
    const SourceList severalFolders = {
        Filed(L"空き", nullptr, L"first.txt"),   // a run that gives no page: no bookmark
        Filed(L"第1巻", L"red.png", L"001.png"),
        Filed(L"第1巻", L"blue.jpg", L"002.jpg"),
        Filed(L"空き", nullptr, L"notes.txt"),   // nor does it split 第1巻's pages
        Filed(L"第1巻", L"red.png", L"003.png"),
        Filed(L"\U0001F4F7 旅行 2024", L"blue.jpg", L"a.jpg"),
        Filed(L"\U0001F4F7 旅行 2024", nullptr, L"b.txt"),
        Filed(L"Day1", L"blue.jpg", L"x.jpg"),
        Filed(L"day1", L"red.png", L"y.png"),   // the same folder named in another case
        Filed(L"第1巻", L"blue.jpg", L"004.jpg"),   // the folder's second run
    };
    const SourceList oneFolder = {severalFolders[1], severalFolders[2]};
    for (int combination = 0; combination < 16; ++combination) {
        Settings settings = ImageSizePages();
        settings.rightToLeft = (combination & 1) != 0;
        settings.spread = (combination & 2) != 0;
        settings.outlineByFolder = (combination & 4) != 0;
        const bool several = (combination & 8) != 0;
        const std::wstring name = std::wstring(L"books_") + (settings.rightToLeft ? L"r2l" : L"l2r") +
                                  (settings.spread ? L"_spread" : L"_single") +
                                  (settings.outlineByFolder ? L"_outline" : L"_nooutline") +
                                  (several ? L"_folders.pdf" : L"_folder.pdf");
        SCOPED_TRACE(Narrow(name));
        const AssemblyResult result = Assemble(several ? severalFolders : oneFolder, settings,
                                               Output(name.c_str()));
        EXPECT_EQ(result.outcome, AssemblyOutcome::created);
        EXPECT_EQ(result.pageCount, several ? 7 : 2);
    }
    // Entries from two folders whose pages all come from one: no outline.
    const SourceList pagesFromOneFolder = {severalFolders[1], severalFolders[3], severalFolders[2]};
    EXPECT_TRUE(Created(pagesFromOneFolder, ImageSizePages(), Output(L"books_pages_from_one_folder.pdf")));
}

// A PDF for each run: a run without any page writes nothing, the progress runs over
// every entry of all of them and names the PDF being written, on the calling thread.
TEST_F(AssembleTest, FolderPdfsAreWrittenRunByRun)
{
    const std::vector<SourceEntry> list = {
        Filed(L"第1巻", L"red.png", L"001.png"), Filed(L"第1巻", L"blue.jpg", L"002.jpg"),
        Filed(L"空き", nullptr, L"notes.txt"), Filed(L"第1巻", L"red.png", L"003.png")};
    const std::vector<FolderPdf> pdfs = {{0, 2, Join(scratch, L"第1巻.pdf")},
                                         {2, 1, Join(scratch, L"空き.pdf")},
                                         {3, 1, Join(scratch, L"第1巻 (2).pdf")}};
    std::vector<std::vector<size_t>> calls;
    FolderPdfsControl control;
    const DWORD thread = GetCurrentThreadId();
    bool elsewhere = false;
    control.progress = [&](size_t pdf, size_t done, size_t total) {
        calls.push_back({pdf, done, total});
        elsewhere = elsewhere || GetCurrentThreadId() != thread;
    };
    const FolderPdfsResult result =
        AssembleFolderPdfs(list, pdfs, ImageSizePages(), work.c_str(), control);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(result.written, 2u);
    EXPECT_EQ(result.pageCount, 3);
    EXPECT_EQ(result.skipped, SourceList{list[2].path});
    // The PDF named first, then on in order with the count, to the last and every entry.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), (std::vector<size_t>{0, 0, 4}));
    EXPECT_EQ(calls.back(), (std::vector<size_t>{2, 4, 4}));
    for (size_t index = 1; index < calls.size(); ++index) {
        EXPECT_GE(calls[index][0], calls[index - 1][0]) << index;
        EXPECT_GE(calls[index][1], calls[index - 1][1]) << index;
        EXPECT_NE(calls[index], calls[index - 1]) << index;
    }
    const auto written = FolderContents(scratch);
    ASSERT_EQ(written.size(), 2u);
    for (const auto& file : written)
        EXPECT_EQ(file.second.compare(0, 5, "%PDF-"), 0);
}

// Stopped in the second PDF, before its last entry: the first stays written, the
// second's old file as it was, and the third is not saved.
TEST_F(AssembleTest, StoppedFolderPdfsLeaveTheFinishedOnesAndTheOldFile)
{
    const size_t counts[] = {3, 12, 3};
    const wchar_t* folders[] = {L"a", L"b", L"c"};
    std::vector<SourceEntry> list;
    for (size_t folder = 0; folder < 3; ++folder) {
        for (size_t index = 0; index < counts[folder]; ++index) {
            const std::wstring name = std::to_wstring(index) + L".png";
            const std::wstring path = Filed(folders[folder], L"red.png", name.c_str());
            list.push_back(SourceEntry(path));
        }
    }
    const std::vector<FolderPdf> pdfs = {{0, 3, Join(scratch, L"a.pdf")},
                                         {3, 12, Join(scratch, L"b.pdf")},
                                         {15, 3, Join(scratch, L"c.pdf")}};
    WriteText(pdfs[1].path, "the old b");
    std::atomic<bool> stop{false};
    FolderPdfsControl control;
    control.stop = &stop;
    bool stoppedInB = false;
    control.progress = [&](size_t pdf, size_t done, size_t) {
        if (pdf == 1 && done >= 4 && done < 15 && !stop)
            stop = stoppedInB = true;
    };
    const FolderPdfsResult result =
        AssembleFolderPdfs(list, pdfs, ImageSizePages(), work.c_str(), control);
    ASSERT_TRUE(stoppedInB);
    EXPECT_EQ(result.outcome, AssemblyOutcome::cancelled);
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(ReadAll(pdfs[1].path), "the old b");
    EXPECT_EQ(ReadAll(pdfs[2].path), "<missing>");
    EXPECT_EQ(FolderContents(scratch).size(), 2u);
}

// A PDF that cannot be written ends the run of them there, saying which and why: the
// next one's pages, made while it was being saved, are not saved.
TEST_F(AssembleTest, FolderPdfThatCannotBeWrittenStopsTheRest)
{
    const std::vector<SourceEntry> list = {Filed(L"a", L"red.png", L"1.png"),
                                           Filed(L"b", L"red.png", L"2.png"),
                                           Filed(L"c", L"red.png", L"3.png")};
    const std::vector<FolderPdf> pdfs = {{0, 1, Join(scratch, L"a.pdf")},
                                         {1, 1, Join(scratch, L"b.pdf")},
                                         {2, 1, Join(scratch, L"c.pdf")}};
    WriteText(pdfs[1].path, "read-only b");
    SetFileAttributesW(pdfs[1].path.c_str(), FILE_ATTRIBUTE_READONLY);
    const FolderPdfsResult result = AssembleFolderPdfs(list, pdfs, ImageSizePages(), work.c_str());
    EXPECT_EQ(result.outcome, AssemblyOutcome::failed);
    EXPECT_EQ(result.failedIndex, 1u);
    EXPECT_EQ(result.error, DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(ReadAll(pdfs[1].path), "read-only b");
    EXPECT_EQ(ReadAll(pdfs[2].path), "<missing>");
}

TEST_F(AssembleTest, NothingDecodableWritesNoFile)
{
    const SourceList list = {TextSource(L"notes.txt"), Join(sources, L"missing.png")};
    const std::wstring output = Join(scratch, L"empty.pdf");
    const AssemblyResult result = Assemble(list, ImageSizePages(), output);
    EXPECT_EQ(result.outcome, AssemblyOutcome::noImages);
    EXPECT_EQ(result.skipped, list);
    EXPECT_TRUE(FolderContents(scratch).empty());
}

// Each re-encoded entry has a temporary JPEG of its own in the working folder, and
// none is left; what was there before stays.
TEST_F(AssembleTest, TemporaryJpegsAreRemovedAndOtherFilesKept)
{
    WriteText(Join(work, L"Quirewick.jpg"), "left by someone else");
    const SourceList list = {Source(L"red.png", L"red.png"), Source(L"red.png", L"again.png"),
                             Source(L"blue.jpg", L"blue.jpg"), Source(L"red.png", L"third.png")};
    EXPECT_TRUE(Created(list, ImageSizePages(), Output(L"three_png.pdf")));
    const auto left = FolderContents(work);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].second, "left by someone else");
    DeleteFileW(Join(work, L"Quirewick.jpg").c_str());
}

TEST_F(AssembleTest, ProgressCountsEveryEntryInOrder)
{
    const SourceList list = {Source(L"red.png", L"a.png"), TextSource(L"b.txt"),
                             Source(L"blue.jpg", L"c.jpg"), Source(L"red.png", L"d.png"),
                             Source(L"blue.jpg", L"e.jpg")};
    std::vector<std::pair<size_t, size_t>> calls;
    AssemblyControl control;
    control.progress = [&](size_t done, size_t total) { calls.emplace_back(done, total); };
    EXPECT_EQ(Assemble(list, ImageSizePages(), Join(scratch, L"out.pdf"), control).pageCount, 4);
    const std::vector<std::pair<size_t, size_t>> expected = {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    EXPECT_EQ(calls, expected);
}

// Each page goes into the new file as it is made, its photo copied while the read that
// admitted it is fresh: by the last entry, the file beside the target holds most of the
// photos before it (the writer keeps one block of 64 KiB at most).
TEST_F(AssembleTest, PagesAreWrittenAsTheyAreMade)
{
    const std::wstring photo = Generated(L"plasma.jpg");
    const uint64_t photoSize = ReadAll(photo).size();
    ASSERT_GT(photoSize, 16u * 1024);
    const SourceList list(8, photo);
    const std::wstring output = Join(scratch, L"album.pdf");
    uint64_t writtenBeforeTheLast = 0;
    AssemblyControl control;
    control.progress = [&](size_t done, size_t total) {
        if (done < total)
            return;
        // The new file is open for writing alone: its size is all there is to see.
        WIN32_FIND_DATAW found;
        const FindHandle search(FindFirstFileW(Join(scratch, L"*.tmp").c_str(), &found));
        if (search)
            writtenBeforeTheLast = (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    };
    ASSERT_EQ(Assemble(list, ImageSizePages(), output, control).outcome, AssemblyOutcome::created);
    EXPECT_GE(writtenBeforeTheLast, 7 * photoSize - 64 * 1024);
    EXPECT_LT(writtenBeforeTheLast, ReadAll(output).size());
    EXPECT_EQ(FolderContents(scratch).size(), 1u);
}

// A TIFF of several pages is one entry of the list: the count never runs past the total.
TEST_F(AssembleTest, ProgressCountsATiffOfSeveralPagesOnce)
{
    const SourceList list = {Generated(L"scan.tif"), Generated(L"plasma.jpg")};
    std::vector<std::pair<size_t, size_t>> calls;
    AssemblyControl control;
    control.progress = [&](size_t done, size_t total) { calls.emplace_back(done, total); };
    ASSERT_GT(Assemble(list, ImageSizePages(), Join(scratch, L"tiff.pdf"), control).pageCount, 2);
    const std::vector<std::pair<size_t, size_t>> expected = {{1, 2}, {2, 2}};
    EXPECT_EQ(calls, expected);
}

// Stopped part-way: no output, no temporary file, the old PDF as it was.
TEST_F(AssembleTest, StopLeavesTheOldPdfAndNoFiles)
{
    SourceList list;
    for (int index = 0; index < 12; ++index)
        list.push_back(Source(L"red.png", (std::to_wstring(index) + L".png").c_str()));
    const std::wstring output = Join(scratch, L"album.pdf");
    WriteText(output, "the old album");
    std::atomic<bool> stop{false};
    AssemblyControl control;
    control.stop = &stop;
    control.progress = [&](size_t done, size_t) { stop = done >= 2; };
    const AssemblyResult result = Assemble(list, ImageSizePages(), output, control);
    EXPECT_EQ(result.outcome, AssemblyOutcome::cancelled);
    const auto left = FolderContents(scratch);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].second, "the old album");
}

struct SourceChange {
    const char* name;
    void (*change)(const std::wstring& path);
};

void Append(const std::wstring& path)
{
    std::string bytes = ReadAll(path);
    bytes += "more";
    WriteBytes(path, bytes.data(), bytes.size());
}

void Truncate(const std::wstring& path)
{
    const std::string bytes = ReadAll(path);
    WriteBytes(path, bytes.data(), bytes.size() - 10);
}

void RewriteHeader(const std::wstring& path)
{
    std::string bytes = ReadAll(path);
    bytes[30] = char(bytes[30] ^ 0x01);   // in a quantisation table, before the frame
    WriteBytes(path, bytes.data(), bytes.size());
}

void Remove(const std::wstring& path)
{
    DeleteFileW(path.c_str());
}

// A JPEG source changed after its page was made and before the save: the save fails,
// and the old PDF and its folder stay exactly as they were.
TEST_F(AssembleTest, SourceChangedBeforeTheSaveFailsCleanly)
{
    const SourceChange changes[] = {
        {"grown", Append}, {"shrunk", Truncate}, {"header", RewriteHeader}, {"gone", Remove}};
    for (const SourceChange& change : changes) {
        SCOPED_TRACE(change.name);
        const SourceList list = {Source(L"red.png", L"red.png"), Source(L"blue.jpg", L"blue.jpg")};
        const std::wstring output = Join(scratch, L"album.pdf");
        WriteText(output, "the old album");
        AssemblyControl control;
        control.progress = [&](size_t done, size_t total) {
            if (done == total)
                change.change(list[1]);
        };
        const AssemblyResult result = Assemble(list, ImageSizePages(), output, control);
        EXPECT_EQ(result.outcome, AssemblyOutcome::failed);
        EXPECT_NE(result.error, 0u);
        const auto left = FolderContents(scratch);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].second, "the old album");
    }
}

// A target that cannot be replaced, or a volume too full for the new file: the
// failure names a reason, and the old file and its folder are exactly as before.
TEST_F(AssembleTest, TargetThatCannotBeReplacedStaysAsItWas)
{
    const SourceList list = {Generated(L"plasma.jpg")};
    const std::wstring readOnly = Join(scratch, L"read_only.pdf");
    WriteText(readOnly, "old read-only album");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring held = Join(scratch, L"held.pdf");
    WriteText(held, "old album held open");
    HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    std::vector<std::wstring> targets = {readOnly, held};
    const std::wstring full = Generated(L"full");
    const bool haveFullVolume = PathFileExistsW(Join(full, L"filler").c_str());
    if (haveFullVolume)
        targets.push_back(Join(full, L"old.pdf"));
    for (const std::wstring& target : targets) {
        SCOPED_TRACE(Narrow(target));
        std::wstring folder = target.substr(0, target.rfind(L'\\'));
        const auto before = FolderContents(folder);
        EXPECT_FALSE(before.empty());
        const AssemblyResult result = Assemble(list, ImageSizePages(), target);
        EXPECT_EQ(result.outcome, AssemblyOutcome::failed);
        EXPECT_NE(result.error, 0u);
        // Read while still held: the holder shares nothing, so compare the listing.
        const auto after = FolderContents(folder);
        EXPECT_EQ(after.size(), before.size());
        for (size_t index = 0; index < after.size() && index < before.size(); ++index) {
            EXPECT_EQ(after[index].first, before[index].first);
            EXPECT_TRUE(after[index].second == before[index].second) << Narrow(after[index].first);
        }
    }
    CloseHandle(holder);
    EXPECT_EQ(ReadAll(held), "old album held open");
    EXPECT_EQ(ReadAll(readOnly), "old read-only album");
    if (!haveFullVolume)
        GTEST_SKIP() << "no small full volume here (mounting needs root): that case did not run";
}

TEST_F(AssembleTest, OutputThatCannotBeWrittenIsAFailureAndLeavesNoFile)
{
    const SourceList list = {Source(L"blue.jpg", L"blue.jpg")};
    const std::wstring existingFolder = Join(scratch, L"taken.pdf");
    CreateDirectoryW(existingFolder.c_str(), nullptr);
    const std::wstring unwritable[] = {
        Join(scratch, L"missing\\out.pdf"),
        existingFolder,  // the name is taken by a folder
        L"Z:\\proc\\quirewick.pdf",  // a folder that accepts no new files, even for root
    };
    for (const std::wstring& output : unwritable) {
        SCOPED_TRACE(Narrow(output));
        const AssemblyResult result = Assemble(list, ImageSizePages(), output);
        EXPECT_EQ(result.outcome, AssemblyOutcome::failed);
        EXPECT_NE(result.error, 0u);
        if (output == existingFolder) {
            EXPECT_TRUE(PathIsDirectoryW(output.c_str()));
        } else {
            EXPECT_FALSE(PathFileExistsW(output.c_str()));
        }
    }
    const auto left = FolderContents(scratch);
    ASSERT_EQ(left.size(), 1u);   // the folder named taken.pdf
    RemoveDirectoryW(existingFolder.c_str());
}

// Broken and very large images: a cut BMP gives no page and is named; a 30000 x
// 30000 PNG and a 20000 x 100 one give pages laid out by their full size, which
// check_assembly.py compares with the sources' colours.
TEST_F(AssembleTest, BrokenImagesAreSkippedAndHugeOnesScaled)
{
    const size_t headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    const SourceList list = {
        CutBmp(L"header_only.bmp", headers),
        Generated(L"huge.png"),
        CutBmp(L"half.bmp", headers + 120 * 15),
        Generated(L"wide.png"),
        CutBmp(L"one_byte_short.bmp", headers + 120 * 30 - 1),
        Source(L"red.png", L"red.png"),
    };
    const AssemblyResult result = Assemble(list, Settings{}, Output(L"hostile.pdf"));
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(result.pageCount, 3);
    EXPECT_EQ(result.skipped, (SourceList{list[0], list[2], list[4]}));
}

// No temporary JPEG can be made: the entries that need one, a PNG named .jpg too,
// are skipped and named, never given a blank page; JPEG sources still get theirs.
TEST_F(AssembleTest, TemporaryFileThatCannotBeWrittenSkipsTheEntry)
{
    const SourceList list = {Source(L"red.png", L"red.png"), Source(L"blue.jpg", L"blue.jpg"),
                             Source(L"red.png", L"png_bytes.jpg")};
    const std::wstring missingFolder = Join(work, L"missing");
    const std::wstring output = Join(scratch, L"out.pdf");
    const AssemblyResult result =
        AssemblePdf(list, ImageSizePages(), output.c_str(), missingFolder.c_str());
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(result.pageCount, 1);
    EXPECT_EQ(result.skipped, (SourceList{list[0], list[2]}));
}

// Where a picture was meant to go: for check_orientation.sh, the fixture (below the
// source tree's tests folder), the layout of its shown size and, for a page turned by
// hand, the turn in degrees clockwise.
void WriteRect(const std::wstring& pdfPath, const std::string& fixture, const PageLayout& layout,
               int degrees = 0)
{
    const std::wstring rectPath = pdfPath.substr(0, pdfPath.size() - 4) + L".rect";
    const std::string line = fixture + ' ' + std::to_string(layout.pageWidth) + ' ' +
                             std::to_string(layout.pageHeight) + ' ' +
                             std::to_string(layout.drawWidth) + ' ' +
                             std::to_string(layout.drawHeight) + ' ' +
                             std::to_string(layout.offsetX) + ' ' + std::to_string(layout.offsetY) +
                             (degrees ? ' ' + std::to_string(degrees) : std::string()) + '\n';
    ASSERT_TRUE(WriteBytes(rectPath, line.data(), line.size()));
}

// The orientation fixtures: a stored 24 x 16 picture of six blocks, tagged 1 to 8.
std::wstring OrientationFixture(const std::wstring& name)
{
    return std::wstring(QW_ORIENTATION_FIXTURES) + L"\\" + name;
}

std::string OrientationReference(int tag)
{
    return "pdfwriter/fixtures/orientation/orientation_" + std::to_string(tag) + ".jpg";
}

// A fresh folder for one host check's PDFs.
std::wstring CheckFolder(const wchar_t* name)
{
    const std::wstring folder = Join(CurrentFolder(), name);
    RemoveFolder(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Every tag under every format, as a .jpg (embedded as it is: check_assembly.py
// compares the bytes) and, under A4, as a .jfif that is re-encoded; the page shows
// the picture upright either way (check_orientation.sh).
TEST_F(AssembleTest, TaggedPhotosAreUprightOnTheirPages)
{
    const std::wstring embedded = CheckFolder(L"orientation");
    const std::wstring reencoded = CheckFolder(L"orientation_reencoded");
    for (int tag = 1; tag <= 8; ++tag) {
        const std::wstring jpeg = OrientationFixture(L"orientation_" + std::to_wstring(tag) + L".jpg");
        const ImageSize shown = DisplayedImageSize(tag, 24, 16);
        for (const PageFormatCase& flags : kPageFormatCases) {
            const std::string name = "orient_" + std::to_string(tag) + "_" + flags.name;
            const std::wstring output = Join(embedded, Widen(name) + L".pdf");
            ASSERT_TRUE(Created({jpeg}, flags.settings, output)) << name;
            WriteRect(output, OrientationReference(tag),
                      ComputePageLayout(flags.settings, shown.width, shown.height));
        }
        const std::wstring copy = Join(sources, L"copy_" + std::to_wstring(tag) + L".jfif");
        ASSERT_TRUE(CopyFileW(jpeg.c_str(), copy.c_str(), FALSE));
        const std::wstring output = Join(reencoded, L"jfif_" + std::to_wstring(tag) + L".pdf");
        ASSERT_TRUE(Created({copy}, kPageFormatCases[0].settings, output)) << tag;
        WriteRect(output, OrientationReference(tag),
                  ComputePageLayout(kPageFormatCases[0].settings, shown.width, shown.height));
    }
}

// Entries turned by hand, as Ctrl+R and Ctrl+L turn them. The .jpg of an upright, a
// turned and a mirrored tag keeps its bytes, turned by the page's matrix on top of its
// tag, and the page is laid out by the turned size (check_assembly.py compares the
// bytes and finds the landscape picture turned on a portrait page where the page takes
// the image's size); the PNG is re-encoded turned. check_orientation.sh compares each
// page with ImageMagick's -rotate of the upright picture.
TEST_F(AssembleTest, HandTurnedPagesShowThePictureTurned)
{
    const std::wstring embedded = CheckFolder(L"turned");
    const std::wstring reencoded = CheckFolder(L"turned_reencoded");
    for (int tag : {1, 6, 2}) {
        const std::wstring jpeg = OrientationFixture(L"orientation_" + std::to_wstring(tag) + L".jpg");
        const ImageSize upright = DisplayedImageSize(tag, 24, 16);
        for (int turns = 1; turns <= 3; ++turns) {
            // A quarter turn exchanges the sides of what the tag shows.
            const int width = turns % 2 ? upright.height : upright.width;
            const int height = turns % 2 ? upright.width : upright.height;
            for (const PageFormatCase& flags : kPageFormatCases) {
                const std::string name = "turn_" + std::to_string(tag) + "_" +
                                         std::to_string(turns) + "_" + flags.name;
                const std::wstring output = Join(embedded, Widen(name) + L".pdf");
                const std::vector<SourceEntry> list = {SourceEntry(jpeg, turns)};
                ASSERT_EQ(AssemblePdf(list, flags.settings, output.c_str(), work.c_str()).outcome,
                          AssemblyOutcome::created) << name;
                WriteRect(output, OrientationReference(tag),
                          ComputePageLayout(flags.settings, width, height), 90 * turns);
            }
        }
    }
    const std::wstring png = Join(sources, L"upright.png");
    ASSERT_TRUE(CopyFileW(OrientationFixture(L"upright_1.png").c_str(), png.c_str(), FALSE));
    for (int turns = 1; turns <= 3; ++turns) {
        const Settings& settings = kPageFormatCases[0].settings;
        const std::wstring output = Join(reencoded, L"png_" + std::to_wstring(turns) + L".pdf");
        const std::vector<SourceEntry> list = {SourceEntry(png, turns)};
        ASSERT_EQ(AssemblePdf(list, settings, output.c_str(), work.c_str()).outcome,
                  AssemblyOutcome::created) << turns;
        WriteRect(output, "pdfwriter/fixtures/orientation/upright_1.png",
                  ComputePageLayout(settings, turns % 2 ? 16 : 24, turns % 2 ? 24 : 16), 90 * turns);
    }
}

// An arithmetic-coded .jpg, which the writer refuses, is re-encoded upright: its
// page is laid out by the shown 16 x 24, not the stored 24 x 16.
TEST_F(AssembleTest, RefusedTaggedJpegIsReencodedUpright)
{
    const std::wstring folder = CheckFolder(L"orientation_refused");
    const std::wstring source = Join(sources, L"arithmetic_6.jpg");
    ASSERT_TRUE(CopyFileW(OrientationFixture(L"arithmetic_6.jpg").c_str(), source.c_str(), FALSE));
    for (const PageFormatCase& flags : kPageFormatCases) {
        const std::wstring output = Join(folder, L"arithmetic_6_" + Widen(flags.name) + L".pdf");
        ASSERT_TRUE(Created({source}, flags.settings, output)) << flags.name;
        WriteRect(output, OrientationReference(6), ComputePageLayout(flags.settings, 16, 24));
    }
}

// Half-transparent red, transparent black and opaque blue: on the page, pink, white
// and blue, as the picture composed over white (check_orientation.sh).
TEST_F(AssembleTest, TransparentAreasAreWhiteOnThePage)
{
    const std::wstring folder = CheckFolder(L"on_white");
    const SourceList list = {Source(L"half_transparent.png", L"half_transparent.png")};
    for (const PageFormatCase& flags : kPageFormatCases) {
        const std::wstring output = Join(folder, L"on_white_" + Widen(flags.name) + L".pdf");
        ASSERT_TRUE(Created(list, flags.settings, output)) << flags.name;
        WriteRect(output, "pdf/fixtures/half_transparent.png",
                  ComputePageLayout(flags.settings, 48, 16));
    }
}

// One page of a resolution case: the source as its entry gives it and its size as shown.
struct ScaledSource {
    const wchar_t* name;
    int turns;
    int shownWidth, shownHeight;
};

// Where check_scaling.py finds each page's picture: a line a page, with the source's
// name below generated/scaling, the entry's turn in degrees, the page's size and the
// picture's draw rectangle in points (offsets from the lower left).
std::string ScaledPageLine(const ScaledSource& source, const Settings& settings)
{
    double pageWidth = 0, pageHeight = 0, drawWidth = 0, drawHeight = 0, offsetX = 0, offsetY = 0;
    if (settings.imageSizePage) {
        // The scan states 600 dpi: its page is the size of that many pixels an inch.
        pageWidth = drawWidth = source.shownWidth * 72.0 / 600;
        pageHeight = drawHeight = source.shownHeight * 72.0 / 600;
    } else {
        const PageLayout layout = ComputePageLayout(settings, source.shownWidth, source.shownHeight);
        pageWidth = layout.pageWidth;
        pageHeight = layout.pageHeight;
        drawWidth = layout.drawWidth;
        drawHeight = layout.drawHeight;
        offsetX = layout.offsetX;
        offsetY = layout.offsetY;
    }
    std::string line = Narrow(source.name) + ' ' + std::to_string(90 * source.turns);
    for (double value : {pageWidth, pageHeight, drawWidth, drawHeight, offsetX, offsetY})
        line += ' ' + std::to_string(value);
    return line + '\n';
}

// Photos of 4000 x 3000 (tagged 1, tagged 6, turned by hand), a 600 dpi scan, a
// transparent and a grey PNG, a photo small enough to keep and a CMYK one, at every
// resolution choice on A4 and on L判, once more with 可逆圧縮, and the scan on the page
// of the size it states: check_scaling.py reads the embedded pixel sizes, their encodings
// and bytes, and compares the renders with ImageMagick's -resize of the sources.
TEST_F(AssembleTest, PicturesAboveTheResolutionLimitAreScaledDownToIt)
{
    const std::wstring folder = CheckFolder(L"scaling");
    const ScaledSource sources[] = {
        {L"photo.jpg", 0, 4000, 3000}, {L"photo_6.jpg", 0, 3000, 4000},
        {L"photo.jpg", 1, 3000, 4000}, {L"scan.png", 0, 4960, 7016},
        {L"alpha.png", 0, 2000, 1500}, {L"grey.png", 0, 2000, 1500},
        {L"small.jpg", 0, 1000, 750},  {L"cmyk.jpg", 0, 2000, 1500},
    };
    const auto create = [&](const std::vector<ScaledSource>& pages, const Settings& settings,
                            const std::wstring& pdfName) {
        std::vector<SourceEntry> list;
        std::string lines;
        for (const ScaledSource& page : pages) {
            const std::wstring name = L"scaling\\" + std::wstring(page.name);
            list.push_back(SourceEntry(Generated(name.c_str()), page.turns));
            lines += ScaledPageLine(page, settings);
        }
        const std::wstring output = Join(folder, pdfName + L".pdf");
        EXPECT_EQ(AssemblePdf(list, settings, output.c_str(), work.c_str()).outcome,
                  AssemblyOutcome::created) << Narrow(pdfName);
        EXPECT_TRUE(WriteBytes(Join(folder, pdfName + L".pages"), lines.data(), lines.size()));
    };
    const std::vector<ScaledSource> all(std::begin(sources), std::end(sources));
    for (const auto& [paper, paperName] : {std::pair{PaperSize::A4, L"a4"}, std::pair{PaperSize::L, L"l"}}) {
        for (int dpi : {0, 300, 200, 150, 100}) {
            Settings settings;
            settings.paper = paper;
            settings.maxDpi = dpi;
            create(all, settings, std::wstring(paperName) + L"_" + std::to_wstring(dpi));
        }
    }
    Settings lossless;
    lossless.maxDpi = 150;
    lossless.lossless = true;
    create(all, lossless, L"a4_150_lossless");
    Settings ownPage = PageFlags({&Settings::imageSizePage, &Settings::pageFromResolution});
    for (int dpi : {0, 300, 200, 150, 100}) {
        ownPage.maxDpi = dpi;
        create({sources[3]}, ownPage, L"scan_page_" + std::to_wstring(dpi));
    }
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
        {L"layout_portrait.pdf", PageFlags({})},
        {L"layout_landscape.pdf", PageFlags({&Settings::landscape})},
        {L"layout_margin_top.pdf", PageFlags({&Settings::margin, &Settings::alignTop})},
        {L"layout_no_enlarge.pdf", PageFlags({&Settings::noEnlarge})},
        {L"layout_image_size.pdf", PageFlags({&Settings::imageSizePage, &Settings::landscape, &Settings::margin, &Settings::alignTop, &Settings::noEnlarge})},
    };
    const SourceList list = {Source(L"red.png", L"red.png")};
    for (const LayoutCase& c : cases)
        EXPECT_TRUE(Created(list, c.settings, Output(c.output)));
}

// Every paper in both orientations, each with the picture centred or at the top, with
// and without the margin, and never enlarged, without the margin and with it (where L判
// is too small for the picture): check_assembly.py reads each page's size and finds the
// red picture on it, wide and turned a quarter to stand tall.
TEST_F(AssembleTest, EveryPaperInBothOrientations)
{
    struct Paper {
        PaperSize paper;
        const char* name;   // the settings file's
    };
    const Paper papers[] = {
        {PaperSize::A3, "A3"},     {PaperSize::A4, "A4"},         {PaperSize::A5, "A5"},
        {PaperSize::B4, "B4"},     {PaperSize::B5, "B5"},         {PaperSize::Hagaki, "hagaki"},
        {PaperSize::L, "L"},       {PaperSize::L2, "2L"},         {PaperSize::Letter, "Letter"},
        {PaperSize::Legal, "Legal"},
    };
    const PageFormatCase placements[] = {
        {"centred", PageFlags({})},
        {"top", PageFlags({&Settings::alignTop})},
        {"margin", PageFlags({&Settings::margin})},
        {"margin_top", PageFlags({&Settings::margin, &Settings::alignTop})},
        {"no_enlarge", PageFlags({&Settings::noEnlarge})},
        {"no_enlarge_margin_top", PageFlags({&Settings::noEnlarge, &Settings::margin, &Settings::alignTop})},
    };
    const std::wstring folder = CheckFolder(L"papers");
    const std::wstring red = Source(L"red.png", L"red.png");
    const std::vector<SourceEntry> list = {SourceEntry(red), SourceEntry(red, 1)};
    for (const Paper& paper : papers) {
        for (bool landscape : {false, true}) {
            for (const PageFormatCase& placement : placements) {
                Settings settings = placement.settings;
                settings.paper = paper.paper;
                settings.landscape = landscape;
                const std::string name = std::string("paper_") + paper.name +
                                         (landscape ? "_landscape_" : "_portrait_") +
                                         placement.name;
                const std::wstring output = Join(folder, Widen(name) + L".pdf");
                EXPECT_EQ(AssemblePdf(list, settings, output.c_str(), work.c_str()).outcome,
                          AssemblyOutcome::created) << name;
            }
        }
    }
}

}  // namespace
