// The writer driven through its twelve operations, as the assembly drives it. Each
// test that makes a PDF leaves NAME.pdf in the working folder together with
// NAME.args, the checks (one argument a line) that check_writer.sh hands to
// tests/common/check_pdf.sh for independent readers to judge the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/page_layout.h"
#include "pdfwriter/pdf_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadFixture(const std::string& name)
{
    std::ifstream stream("fixtures/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream stream(path, std::ios::binary);
    stream << text;
}

// m_GetBlock over bytes in memory; records every request and can fail from a given
// call on.
struct MemoryFile {
    Bytes bytes;
    int failFromCall = -1;
    int calls = 0;
    bool outOfBounds = false;   // a request of zero bytes or past the end
    uint32_t largestRequest = 0;
};

int GetMemoryBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    MemoryFile& file = *static_cast<MemoryFile*>(param);
    const int call = file.calls++;
    if (file.failFromCall >= 0 && call >= file.failFromCall)
        return 0;
    if (size == 0 || uint64_t(position) + size > file.bytes.size()) {
        file.outOfBounds = true;
        return 0;
    }
    file.largestRequest = std::max(file.largestRequest, size);
    std::memcpy(buffer, file.bytes.data() + position, size);
    return 1;
}

FPDF_FILEACCESS AccessTo(MemoryFile& file)
{
    return FPDF_FILEACCESS{static_cast<uint32_t>(file.bytes.size()), GetMemoryBlock, &file};
}

// A WriteBlock that keeps the file in memory and can fail at a given call.
struct MemorySink {
    FPDF_FILEWRITE fileWrite{1, WriteMemoryBlock};
    std::string bytes;
    std::vector<uint32_t> blockSizes;
    int failAtCall = -1;
    bool calledAfterFailure = false;

    static int WriteMemoryBlock(FPDF_FILEWRITE* self, const void* data, uint32_t size)
    {
        MemorySink& sink = *reinterpret_cast<MemorySink*>(self);
        const int call = static_cast<int>(sink.blockSizes.size());
        sink.blockSizes.push_back(size);
        if (sink.failAtCall >= 0 && call > sink.failAtCall)
            sink.calledAfterFailure = true;
        if (call == sink.failAtCall)
            return 0;
        sink.bytes.append(static_cast<const char*>(data), size);
        return 1;
    }
};

std::string Save(FPDF_DOCUMENT document)
{
    MemorySink sink;
    EXPECT_TRUE(FPDF_SaveAsCopy(document, &sink.fileWrite, 0));
    return sink.bytes;
}

// Saves, closes and leaves NAME.pdf with its checks for the host-side readers.
void SaveForReaders(FPDF_DOCUMENT document, const std::string& name,
                    const std::vector<std::string>& checks)
{
    WriteFile(name + ".pdf", Save(document));
    FPDF_CloseDocument(document);
    std::string lines;
    for (const std::string& check : checks)
        lines += check + "\n";
    WriteFile(name + ".args", lines);
}

struct Fixture {
    const char* file;
    int width;
    int height;
    const char* colour;        // as pdfimages -list names it
    const char* top;           // rendered colours of the top and bottom halves
    const char* bottom;
    int tolerance;
};

const Fixture kFixtures[] = {
    {"grey.jpg", 24, 16, "gray", "404040", "C0C0C0", 16},
    {"rgb_baseline.jpg", 24, 16, "rgb", "C02020", "2040C0", 16},
    {"rgb_progressive.jpg", 24, 16, "rgb", "C02020", "2040C0", 16},
    // Readers turn CMYK back into RGB each their own way: only the hue is sure.
    {"cmyk_adobe.jpg", 24, 16, "cmyk", "20A040", "E0C020", 48},
};

// Loads fixture data into a new image object on page, placed by matrix.
FPDF_BOOL AddImage(FPDF_PAGE page, FPDF_DOCUMENT document, MemoryFile& file,
                   const double (&matrix)[6])
{
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    FPDF_FILEACCESS access = AccessTo(file);
    const FPDF_BOOL loaded = FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access);
    FPDFPageObj_Transform(object, matrix[0], matrix[1], matrix[2], matrix[3], matrix[4],
                          matrix[5]);
    FPDFPage_InsertObject(page, object);
    return loaded;
}

void Add(std::vector<std::string>& checks, std::initializer_list<std::string> words)
{
    checks.insert(checks.end(), words);
}

// Pixel checks for an image drawn into rect (left, bottom, width, height in points)
// on a page pageHeight high: both halves inside, and white in the margins around.
void AddPixelChecks(std::vector<std::string>& checks, int pageNumber, int pageWidth,
                    int pageHeight, const double (&rect)[4], const Fixture& fixture)
{
    const std::string page = std::to_string(pageNumber);
    const std::string tolerance = std::to_string(fixture.tolerance);
    const int centreX = int(rect[0] + rect[2] / 2);
    const int top = int(pageHeight - (rect[1] + rect[3]));   // from the top, in pixels
    Add(checks, {"--pixel", page, std::to_string(centreX), std::to_string(int(top + rect[3] / 4)),
                 fixture.top, tolerance});
    Add(checks, {"--pixel", page, std::to_string(centreX),
                 std::to_string(int(top + rect[3] * 3 / 4)), fixture.bottom, tolerance});
    const int left = int(rect[0]);
    const int bottom = int(pageHeight - rect[1]);
    const std::string middleY = std::to_string(top + int(rect[3] / 2));
    if (left >= 4)
        Add(checks, {"--pixel", page, std::to_string(left / 2), middleY, "FFFFFF", "0"});
    if (pageWidth - int(rect[0] + rect[2]) >= 4)
        Add(checks, {"--pixel", page, std::to_string((int(rect[0] + rect[2]) + pageWidth) / 2),
                     middleY, "FFFFFF", "0"});
    if (top >= 4)
        Add(checks, {"--pixel", page, std::to_string(centreX), std::to_string(top / 2), "FFFFFF", "0"});
    if (pageHeight - bottom >= 4)
        Add(checks, {"--pixel", page, std::to_string(centreX),
                     std::to_string((bottom + pageHeight) / 2), "FFFFFF", "0"});
}

struct LayoutCase {
    const char* name;
    Settings settings;
};

Settings MakeSettings(int size, int yoko, int yohaku, int ue, int noZoom)
{
    Settings settings;
    settings.size = size;
    settings.yoko = yoko;
    settings.yohaku = yohaku;
    settings.ue = ue;
    settings.noZoom = noZoom;
    return settings;
}

const LayoutCase kLayouts[] = {
    {"layout_a4_fitted", MakeSettings(0, 0, 0, 0, 0)},
    {"layout_image_size", MakeSettings(1, 0, 0, 0, 0)},
    {"layout_landscape_margin_top", MakeSettings(0, 1, 1, 1, 0)},
    {"layout_no_zoom", MakeSettings(0, 0, 0, 0, 1)},
};

class WriterLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Every kind of fixture, one to a page, sized and placed as the program does it.
TEST_P(WriterLayoutTest, EmbedsEachKindWhereTheLayoutPutsIt)
{
    const LayoutCase& layoutCase = GetParam();
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    ASSERT_NE(document, nullptr);
    std::vector<std::string> checks = {"--pages", std::to_string(std::size(kFixtures)),
                                       "--images", std::to_string(std::size(kFixtures)),
                                       "--pdfjs"};
    int pageCount = 0;
    for (const Fixture& fixture : kFixtures) {
        MemoryFile file{ReadFixture(fixture.file)};
        ASSERT_FALSE(file.bytes.empty()) << fixture.file;
        const PageLayout layout =
            ComputePageLayout(layoutCase.settings, fixture.width, fixture.height);
        FPDF_PAGE page = FPDFPage_New(document, pageCount, layout.pageWidth, layout.pageHeight);
        ASSERT_NE(page, nullptr);
        const double matrix[6] = {double(layout.drawWidth), 0, 0, double(layout.drawHeight),
                                  double(layout.offsetX), double(layout.offsetY)};
        EXPECT_TRUE(AddImage(page, document, file, matrix)) << fixture.file;
        EXPECT_TRUE(FPDFPage_GenerateContent(page));
        FPDF_ClosePage(page);

        const std::string number = std::to_string(pageCount);
        Add(checks, {"--page-size", std::to_string(pageCount + 1), std::to_string(layout.pageWidth),
                     std::to_string(layout.pageHeight)});
        Add(checks, {"--image", number, std::to_string(fixture.width),
                     std::to_string(fixture.height), fixture.colour});
        Add(checks, {"--extract", number, std::string("fixtures/") + fixture.file});
        const double rect[4] = {double(layout.offsetX), double(layout.offsetY),
                                double(layout.drawWidth), double(layout.drawHeight)};
        AddPixelChecks(checks, pageCount + 1, layout.pageWidth, layout.pageHeight, rect, fixture);
        ++pageCount;
    }
    SaveForReaders(document, layoutCase.name, checks);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WriterLayoutTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
