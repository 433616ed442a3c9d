// The PNG conformance suite through the real assembly, with lossless pages and with
// JPEG pages at quality 95; beside the PDFs, the platform decoder's pixels of each
// valid file composed over white, which check_pngsuite.py compares the pages with.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/image_decode.h"
#include "imaging/image_transform.h"
#include "imaging/dib_section.h"
#include "pdf/assemble.h"
#include "platform/handles.h"

namespace fs = std::filesystem;

namespace {

using SourceList = std::vector<std::wstring>;

// Every PNG of the suite, the corrupt ones (folder "corrupted") apart, in name order.
SourceList SuiteFiles(bool corrupt)
{
    SourceList files;
    for (const auto& entry : fs::recursive_directory_iterator(QW_PNGSUITE)) {
        const bool inCorrupted = entry.path().parent_path().filename() == "corrupted";
        if (entry.path().extension() == ".png" && inCorrupted == corrupt)
            files.push_back(entry.path().wstring());
    }
    std::sort(files.begin(), files.end(), [](const std::wstring& a, const std::wstring& b) {
        return fs::path(a).filename() < fs::path(b).filename();
    });
    return files;
}

std::wstring Output(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder) + L"\\" + name;
}

// The decoded picture composed over white as a binary PPM: what a lossless page must
// hold exactly.
bool WriteComposedPpm(const std::wstring& source, const std::wstring& ppm)
{
    OwnedBitmap image(DecodeImageFile(source.c_str()));
    DIBSECTION section = {};
    if (!image || !ComposeOnWhite(image.get()) || !GetTopDownSection(image.get(), section))
        return false;
    FILE* file = nullptr;
    if (_wfopen_s(&file, ppm.c_str(), L"wb") != 0 || !file)
        return false;
    const StdioFile owned(file);
    const int width = section.dsBm.bmWidth;
    const int height = section.dsBm.bmHeight;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const auto* bits = static_cast<const unsigned char*>(section.dsBm.bmBits);
    for (int y = 0; y < height; ++y) {
        const unsigned char* pixel = bits + size_t(y) * section.dsBm.bmWidthBytes;
        for (int x = 0; x < width; ++x, pixel += 4) {
            const unsigned char rgb[3] = {pixel[2], pixel[1], pixel[0]};
            std::fwrite(rgb, 1, 3, file);
        }
    }
    return std::ferror(file) == 0;
}

Settings SuiteSettings(bool lossless)
{
    Settings settings;
    settings.imageSizePage = true;
    settings.quality = 95;
    settings.lossless = lossless;
    return settings;
}

class PngSuiteTest : public testing::TestWithParam<bool> {};

TEST_P(PngSuiteTest, EveryValidFileGetsItsPage)
{
    const SourceList files = SuiteFiles(false);
    ASSERT_GE(files.size(), 150u);
    const bool lossless = GetParam();
    const std::wstring work = Output(lossless ? L"work_lossless" : L"work_q95");
    fs::create_directories(work);
    const std::wstring output = Output(lossless ? L"pngsuite_lossless.pdf" : L"pngsuite_q95.pdf");
    const AssemblyResult result =
        AssemblePdf(files, SuiteSettings(lossless), output.c_str(), work.c_str());
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(size_t(result.pageCount), files.size());
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_TRUE(fs::is_empty(work));
}

INSTANTIATE_TEST_SUITE_P(Pages, PngSuiteTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Lossless" : "Quality95");
                         });

// The reference pixels and the list of names, in page order, for the host check.
TEST(PngSuiteReference, DecodedPicturesAreWrittenBesideThePdfs)
{
    const SourceList files = SuiteFiles(false);
    const std::wstring folder = Output(L"reference");
    fs::create_directories(folder);
    FILE* list = nullptr;
    ASSERT_EQ(_wfopen_s(&list, Output(L"reference.txt").c_str(), L"w"), 0);
    const StdioFile owned(list);
    for (const std::wstring& file : files) {
        const std::wstring name = fs::path(file).stem().wstring();
        EXPECT_TRUE(WriteComposedPpm(file, folder + L"\\" + name + L".ppm")) << fs::path(file);
        std::fprintf(list, "%ls %llu\n", name.c_str(),
                     static_cast<unsigned long long>(fs::file_size(file)));
    }
}

// A corrupt file gets a page only when the platform's decoder reads a picture from it;
// every other one is named, with the step that failed.
TEST(PngSuiteCorrupt, CorruptFilesGetNoPage)
{
    const SourceList files = SuiteFiles(true);
    ASSERT_GE(files.size(), 10u);
    const std::wstring work = Output(L"work_corrupt");
    fs::create_directories(work);
    const std::wstring output = Output(L"pngsuite_corrupt.pdf");
    Settings settings = SuiteSettings(true);
    const AssemblyResult result = AssemblePdf(files, settings, output.c_str(), work.c_str());
    std::vector<std::wstring> undecodable;
    for (const std::wstring& file : files) {
        const OwnedBitmap picture(DecodeImageFile(file.c_str()));
        if (!picture)
            undecodable.push_back(file);
    }
    EXPECT_EQ(result.skipped, undecodable);
    EXPECT_EQ(size_t(result.pageCount), files.size() - undecodable.size());
    for (HRESULT reason : result.skipReasons)
        EXPECT_TRUE(FAILED(reason)) << std::hex << reason;
    std::printf("corrupt suite files: %d pages, %zu named\n", result.pageCount,
                result.skipped.size());
}

}  // namespace
