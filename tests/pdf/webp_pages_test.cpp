// WebP files (webp_inputs.py: Debian's cwebp and img2webp) through the real assembly,
// with lossless pages and with JPEG pages at quality 95, beside broken ones that must
// give no page and be named with their reason. check_webp_pages.py renders the PDFs
// with poppler and compares them with the sources composed on white.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/assemble.h"
#include "platform/handles.h"

namespace fs = std::filesystem;

namespace {

std::wstring Input(const wchar_t* name)
{
    return std::wstring(QW_WEBP_INPUTS) + L"\\" + name;
}

std::wstring Output(const std::wstring& name)
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder) + L"\\" + name;
}

struct PageCase {
    const wchar_t* file;
    int quarterTurns;
};

// Each gives one page, in this order: the host check knows each file's source.
const PageCase pageCases[] = {
    {L"lossless.webp", 0},
    {L"alpha_lossless.webp", 0},
    {L"animated.webp", 0},
    // Turned, the page is made from a whole decode rather than from strips.
    {L"alpha_lossless.webp", 1},
    {L"lossy.webp", 0},
    {L"alpha_lossy.webp", 0},
};

struct RefusalCase {
    const wchar_t* file;
    HRESULT reason;
};

const RefusalCase refusalCases[] = {
    {L"cut.webp", HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)},
    {L"cut_patched.webp", WINCODEC_ERR_BADIMAGE},
    {L"lying_canvas.webp", WINCODEC_ERR_BADHEADER},
    {L"huge_frame.webp", WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
    {L"huge_canvas.webp", WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
    {L"scrambled.webp", WINCODEC_ERR_BADIMAGE},
};

class WebpPages : public testing::TestWithParam<bool> {};

TEST_P(WebpPages, EveryWholeFileGetsItsPageAndEveryBrokenOneIsNamed)
{
    const bool lossless = GetParam();
    std::vector<SourceEntry> entries;
    // The broken files among the good ones: a refusal must not shift the pages after it.
    for (size_t index = 0; index < std::size(pageCases); ++index) {
        entries.emplace_back(Input(pageCases[index].file), pageCases[index].quarterTurns);
        if (index < std::size(refusalCases))
            entries.emplace_back(Input(refusalCases[index].file));
    }
    Settings settings;
    settings.imageSizePage = true;
    settings.quality = 95;
    settings.lossless = lossless;
    const std::wstring work = Output(lossless ? L"work_lossless" : L"work_q95");
    fs::create_directories(work);
    const std::wstring output = Output(lossless ? L"webp_lossless.pdf" : L"webp_q95.pdf");
    const AssemblyResult result = AssemblePdf(entries, settings, output.c_str(), work.c_str());
    EXPECT_EQ(result.outcome, AssemblyOutcome::created);
    EXPECT_EQ(size_t(result.pageCount), std::size(pageCases));
    ASSERT_EQ(result.skipped.size(), std::size(refusalCases));
    for (size_t index = 0; index < std::size(refusalCases); ++index) {
        EXPECT_EQ(result.skipped[index], Input(refusalCases[index].file));
        EXPECT_EQ(result.skipReasons[index], refusalCases[index].reason)
            << testing::PrintToString(std::wstring(refusalCases[index].file));
    }
    EXPECT_TRUE(fs::is_empty(work));
}

INSTANTIATE_TEST_SUITE_P(Pages, WebpPages, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Lossless" : "Quality95");
                         });

// The pages' files and turns, in page order, for the host check.
TEST(WebpPagesList, IsWrittenBesideThePdfs)
{
    FILE* list = nullptr;
    ASSERT_EQ(_wfopen_s(&list, Output(L"pages.txt").c_str(), L"w"), 0);
    const StdioFile owned(list);
    for (const PageCase& page : pageCases)
        std::fprintf(list, "%ls %d\n", page.file, page.quarterTurns);
}

}  // namespace
