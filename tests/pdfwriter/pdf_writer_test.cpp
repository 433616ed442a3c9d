// The writer driven through its twelve operations, as the assembly drives it. Each
// test that makes a PDF leaves NAME.pdf in the working folder together with
// NAME.args, the checks (one argument a line) that check_writer.sh hands to
// tests/common/check_pdf.sh for independent readers to judge the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/pdf_structure_check.h"
#include "pdf/page_layout.h"
#include "pdfwriter/pdf_writer.h"
#include "tests/common/page_flags.h"
#include "tests/pdfwriter/writer_test_files.h"

namespace {

using namespace writer_test;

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

const LayoutCase kLayouts[] = {
    {"layout_a4_fitted", PageFlags({})},
    {"layout_image_size", PageFlags({&Settings::imageSizePage})},
    {"layout_landscape_margin_top", PageFlags({&Settings::landscape, &Settings::margin, &Settings::alignTop})},
    {"layout_no_zoom", PageFlags({&Settings::noEnlarge})},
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

// Position of the byte after the first frame header, or 0.
size_t FrameHeaderEnd(const Bytes& jpeg)
{
    for (size_t index = 2; index + 3 < jpeg.size(); ++index) {
        if (jpeg[index] == 0xFF && (jpeg[index + 1] == 0xC0 || jpeg[index + 1] == 0xC2))
            return index + 2 + ((jpeg[index + 2] << 8) | jpeg[index + 3]);
    }
    return 0;
}

// The position of the first frame header's marker in a fixture.
size_t FrameHeaderAt(const Bytes& jpeg)
{
    for (size_t index = 2; index + 1 < jpeg.size(); ++index) {
        if (jpeg[index] == 0xFF && jpeg[index + 1] == 0xC0)
            return index;
    }
    return 0;
}

Bytes Patched(Bytes jpeg, size_t offsetFromFrame, std::initializer_list<unsigned char> bytes)
{
    // at() rather than a copy into the vector, which GCC 12 takes for an overflow.
    size_t position = FrameHeaderAt(jpeg) + offsetFromFrame;
    for (unsigned char byte : bytes)
        jpeg.at(position++) = byte;
    return jpeg;
}

Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// The baseline fixture with comment segments before its scan, big enough that it
// can only be read, and written, in several blocks.
Bytes BigJpeg()
{
    Bytes jpeg = ReadFixture("rgb_baseline.jpg");
    size_t scan = 2;
    while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
        ++scan;
    Bytes comments;
    for (int segment = 0; segment < 4; ++segment) {
        const unsigned length = 60000;
        comments.insert(comments.end(), {0xFF, 0xFE, (unsigned char)(length >> 8),
                                         (unsigned char)(length & 0xFF)});
        comments.insert(comments.end(), length - 2, (unsigned char)('a' + segment));
    }
    jpeg.insert(jpeg.begin() + scan, comments.begin(), comments.end());
    return jpeg;
}

struct BadJpeg {
    const char* name;
    Bytes bytes;
    int failFromCall;   // the reader's first failing call, -1 for none
};

std::vector<BadJpeg> BadJpegs()
{
    const Bytes baseline = ReadFixture("rgb_baseline.jpg");
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                       0, 0, 0, 24, 0, 0, 0, 16, 8, 2, 0, 0, 0, 0x9A, 0x5B, 0x1D, 0xA4};
    const Bytes sosFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    Bytes frameCut(baseline.begin(), baseline.begin() + FrameHeaderAt(baseline) + 9);
    Bytes dhp = baseline;   // a hierarchical image starts with DHP instead of a frame
    dhp[FrameHeaderAt(dhp) + 1] = 0xDE;
    return {
        {"empty", {}, -1},
        {"text", Text("Quirewick is not a JPEG file, only text."), -1},
        {"png", png, -1},
        {"soi_only", {0xFF, 0xD8}, -1},
        {"soi_then_garbage", {0xFF, 0xD8, 0x12, 0x34, 0x56}, -1},
        {"truncated_frame_header", frameCut, -1},
        {"segment_length_below_two", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0}, -1},
        {"scan_before_frame", sosFirst, -1},
        {"twelve_bit", Patched(baseline, 4, {12}), -1},
        {"zero_width", Patched(baseline, 7, {0, 0}), -1},
        {"zero_height", Patched(baseline, 5, {0, 0}), -1},
        {"two_components", Patched(baseline, 9, {2}), -1},
        {"frame_length_wrong", Patched(baseline, 3, {11 + 3 * 3}), -1},
        {"lossless", Patched(baseline, 1, {0xC3}), -1},
        {"hierarchical", Patched(baseline, 1, {0xC5}), -1},
        {"dhp", dhp, -1},
        {"arithmetic", ReadFixture("arithmetic.jpg"), -1},
        {"read_fails", baseline, 0},
        {"read_fails_after_header", BigJpeg(), 1},
    };
}

// Refused data leave the object without data, even data it had: its page then draws
// nothing and names no image, and the file stays valid.
TEST(WriterBadJpegTest, RefusedDataLeaveTheObjectEmpty)
{
    const std::vector<BadJpeg> cases = BadJpegs();
    ASSERT_FALSE(cases[16].bytes.empty());   // the arithmetic-coded fixture is there
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    MemoryFile good{ReadFixture("grey.jpg")};
    for (size_t index = 0; index < cases.size(); ++index) {
        const BadJpeg& bad = cases[index];
        FPDF_PAGE page = FPDFPage_New(document, int(index), 200, 100);
        FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
        FPDF_FILEACCESS goodAccess = AccessTo(good);
        ASSERT_TRUE(FPDFImageObj_LoadJpegFileInline(&page, 1, object, &goodAccess));
        MemoryFile file{bad.bytes, bad.failFromCall};
        FPDF_FILEACCESS access = AccessTo(file);
        EXPECT_FALSE(FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access)) << bad.name;
        EXPECT_FALSE(file.outOfBounds) << bad.name;
        FPDFPageObj_Transform(object, 200, 0, 0, 100, 0, 0);
        FPDFPage_InsertObject(page, object);
        EXPECT_TRUE(FPDFPage_GenerateContent(page));
        FPDF_ClosePage(page);
    }
    const std::string pdf = Save(document);
    EXPECT_EQ(pdf.find("/XObject"), std::string::npos);
    EXPECT_EQ(pdf.find(" Do "), std::string::npos);
    SaveForReaders(document, "bad_jpeg",
                   {"--pages", std::to_string(cases.size()), "--images", "0", "--pdfjs",
                    "--pixel", "1", "100", "50", "FFFFFF", "0"});
}

// Every prefix of every fixture, as a file of its own: the loader asks only for
// bytes inside the file, and refuses whatever ends before the frame header does.
TEST(WriterJpegReadTest, NeverReadsPastTheEnd)
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    for (const Fixture& fixture : kFixtures) {
        const Bytes jpeg = ReadFixture(fixture.file);
        const size_t frameEnd = FrameHeaderEnd(jpeg);
        ASSERT_GT(frameEnd, 0u) << fixture.file;
        for (size_t length = 0; length <= jpeg.size(); ++length) {
            FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
            MemoryFile file{Bytes(jpeg.begin(), jpeg.begin() + length)};
            FPDF_FILEACCESS access = AccessTo(file);
            const bool loaded = FPDFImageObj_LoadJpegFileInline(nullptr, 0, object, &access);
            EXPECT_FALSE(file.outOfBounds) << fixture.file << " cut at " << length;
            if (length < frameEnd) {
                EXPECT_FALSE(loaded) << fixture.file << " cut at " << length;
            }
            if (length == jpeg.size()) {
                EXPECT_TRUE(loaded) << fixture.file;
            }
            // The document releases objects only once they are in a page.
            FPDF_PAGE page = FPDFPage_New(document, 0, 10, 10);
            FPDFPage_InsertObject(page, object);
            FPDF_ClosePage(page);
        }
    }
    FPDF_CloseDocument(document);
}

// A file larger than a block: read in several blocks, none beyond the end, and
// embedded whole.
TEST(WriterJpegReadTest, ReadsLargeFilesInBlocks)
{
    const Bytes jpeg = BigJpeg();
    {
        std::ofstream big("big.jpg", std::ios::binary);
        big.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    FPDF_PAGE page = FPDFPage_New(document, 0, 240, 160);
    MemoryFile file{jpeg};
    const double matrix[6] = {240, 0, 0, 160, 0, 0};
    EXPECT_TRUE(AddImage(page, document, file, matrix));
    EXPECT_FALSE(file.outOfBounds);
    EXPECT_GE(file.calls, 4);
    EXPECT_LE(file.largestRequest, 64u * 1024);
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    SaveForReaders(document, "big",
                   {"--pages", "1", "--images", "1", "--image", "0", "24", "16", "rgb",
                    "--extract", "0", "big.jpg", "--pdfjs",
                    "--pixel", "1", "120", "40", "C02020", "16",
                    "--pixel", "1", "120", "120", "2040C0", "16"});
}

// A document holding the big image: every save writes in blocks of at most 64 KiB,
// and a failing WriteBlock ends the save at once, whichever call it is.
TEST(WriterSaveTest, StopsAtTheFirstFailedWrite)
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    FPDF_PAGE page = FPDFPage_New(document, 0, 240, 160);
    MemoryFile file{BigJpeg()};
    const double matrix[6] = {240, 0, 0, 160, 0, 0};
    ASSERT_TRUE(AddImage(page, document, file, matrix));
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);

    MemorySink whole;
    ASSERT_TRUE(FPDF_SaveAsCopy(document, &whole.fileWrite, 0));
    const size_t calls = whole.blockSizes.size();
    EXPECT_GE(calls, 4u);
    EXPECT_LE(calls, whole.bytes.size() / (64 * 1024) + 1);   // not byte by byte
    for (uint32_t size : whole.blockSizes)
        EXPECT_LE(size, 64u * 1024);

    for (size_t failing = 0; failing < calls; ++failing) {
        MemorySink sink;
        sink.failAtCall = int(failing);
        EXPECT_FALSE(FPDF_SaveAsCopy(document, &sink.fileWrite, 0)) << "failing call " << failing;
        EXPECT_FALSE(sink.calledAfterFailure) << "failing call " << failing;
    }
    // A failed save leaves the document as it was.
    EXPECT_EQ(Save(document), whole.bytes);
    FPDF_CloseDocument(document);
}

TEST(WriterSaveTest, DocumentWithoutPagesIsValid)
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    ASSERT_NE(document, nullptr);
    SaveForReaders(document, "no_pages", {"--pages", "0", "--pdfjs"});
}

// Page indices out of range insert at the nearest end.
TEST(WriterPageTest, IndexIsClampedIntoThePageRange)
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    const struct { int index; double width; } insertions[] = {
        {0, 100}, {-5, 200}, {99, 300}, {1, 400}, {INT32_MIN, 500}, {INT32_MAX, 600}, {6, 700},
    };
    for (const auto& insertion : insertions) {
        FPDF_PAGE page = FPDFPage_New(document, insertion.index, insertion.width, 50);
        ASSERT_NE(page, nullptr);
        FPDF_ClosePage(page);
    }
    // Pages not closed are the document's as well.
    FPDFPage_New(document, 7, 800, 50);
    const int order[] = {500, 200, 400, 100, 300, 600, 700, 800};
    std::vector<std::string> checks = {"--pages", std::to_string(std::size(order)), "--pdfjs"};
    for (size_t index = 0; index < std::size(order); ++index)
        Add(checks, {"--page-size", std::to_string(index + 1), std::to_string(order[index]), "50"});
    SaveForReaders(document, "page_order", checks);
}

// Two documents built interleaved keep to their own pages and images.
TEST(WriterDocumentTest, DocumentsAreIndependent)
{
    FPDF_DOCUMENT first = FPDF_CreateNewDocument();
    FPDF_DOCUMENT second = FPDF_CreateNewDocument();
    ASSERT_NE(first, second);
    const double matrix[6] = {24, 0, 0, 16, 0, 0};
    const char* files[] = {"grey.jpg", "rgb_baseline.jpg", "cmyk_adobe.jpg"};
    for (int index = 0; index < 3; ++index) {
        FPDF_DOCUMENT document = index == 1 ? second : first;
        FPDF_PAGE page = FPDFPage_New(document, 9, 24, 16);
        MemoryFile file{ReadFixture(files[index])};
        EXPECT_TRUE(AddImage(page, document, file, matrix));
        FPDFPage_GenerateContent(page);
        FPDF_ClosePage(page);
    }
    SaveForReaders(second, "second_document",
                   {"--pages", "1", "--images", "1", "--image", "0", "24", "16", "rgb",
                    "--extract", "0", "fixtures/rgb_baseline.jpg"});
    SaveForReaders(first, "first_document",
                   {"--pages", "2", "--images", "2", "--image", "0", "24", "16", "gray",
                    "--image", "1", "24", "16", "cmyk", "--extract", "0", "fixtures/grey.jpg",
                    "--extract", "1", "fixtures/cmyk_adobe.jpg", "--pdfjs"});
}

// Transforms compose in the order they are made; two images on one page are both
// drawn and both named.
TEST(WriterContentTest, TransformsComposeAndEveryImageIsDrawn)
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    FPDF_PAGE page = FPDFPage_New(document, 0, 300, 200);
    MemoryFile rgb{ReadFixture("rgb_progressive.jpg")};
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    FPDF_FILEACCESS access = AccessTo(rgb);
    ASSERT_TRUE(FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access));
    // Each transform applies after the ones before: the move is scaled as well.
    FPDFPageObj_Transform(object, 24, 0, 0, 16, 0, 0);
    FPDFPageObj_Transform(object, 1, 0, 0, 1, 10, 5);
    FPDFPageObj_Transform(object, 4, 0, 0, 4, 0, 0);
    FPDFPage_InsertObject(page, object);
    MemoryFile grey{ReadFixture("grey.jpg")};
    const double greyMatrix[6] = {48, 0, 0, 32, 200, 120};
    ASSERT_TRUE(AddImage(page, document, grey, greyMatrix));
    ASSERT_TRUE(FPDFPage_GenerateContent(page));
    FPDF_ClosePage(page);

    std::vector<std::string> checks = {"--pages", "1", "--images", "2", "--pdfjs",
                                       "--image", "0", "24", "16", "rgb",
                                       "--image", "1", "24", "16", "gray"};
    const double rgbRect[4] = {40, 20, 96, 64};
    AddPixelChecks(checks, 1, 300, 200, rgbRect, kFixtures[2]);
    const double greyRect[4] = {200, 120, 48, 32};
    AddPixelChecks(checks, 1, 300, 200, greyRect, kFixtures[0]);
    SaveForReaders(document, "transforms", checks);
}

// A comma-decimal C locale changes no number in the file. The host build makes one for
// the test (LOCPATH); a run without any fails rather than passing untested.
TEST(WriterSaveTest, NumbersIgnoreTheLocale)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "German"};
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool commaLocale = false;
    for (const char* name : names) {
        char text[8];
        if (std::setlocale(LC_ALL, name) &&
            std::snprintf(text, sizeof text, "%.1f", 0.5) > 0 && text[1] == ',') {
            commaLocale = true;
            break;
        }
    }
    if (!commaLocale) {
        std::setlocale(LC_ALL, saved.c_str());
        FAIL() << "no comma-decimal locale here";
    }
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    FPDF_PAGE page = FPDFPage_New(document, 0, 595.5, 841.25);
    MemoryFile file{ReadFixture("rgb_baseline.jpg")};
    const double matrix[6] = {300.5, 0, 0, 200.25, 10.75, 20.5};
    EXPECT_TRUE(AddImage(page, document, file, matrix));
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    const std::string pdf = Save(document);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_NE(pdf.find("/MediaBox [0 0 595.5 841.25]"), std::string::npos);
    EXPECT_NE(pdf.find("q 300.5 0 0 200.25 10.75 20.5 cm /Im1 Do Q"), std::string::npos);
    SaveForReaders(document, "comma_locale",
                   {"--pages", "1", "--page-size", "1", "595.5", "841.25", "--pdfjs"});
}

// One page holding the referenced file's image; whether the load accepted it.
bool AddReferencedPage(FPDF_DOCUMENT document, ReferencedFile& referenced)
{
    FPDF_PAGE page = FPDFPage_New(document, 99, 240, 160);
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    FPDF_FILEACCESS access = referenced.Access();
    const bool loaded = FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access);
    FPDFPageObj_Transform(object, 240, 0, 0, 160, 0, 0);
    FPDFPage_InsertObject(page, object);
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    return loaded;
}

// The baseline fixture followed by 200 KB of zeros, which decoders never reach: a
// long file whose header lies in its first block.
Bytes LongScanJpeg()
{
    Bytes jpeg = ReadFixture("rgb_baseline.jpg");
    jpeg.insert(jpeg.end(), 200000, 0);
    return jpeg;
}

// The load reads the header only; the save copies the file in blocks, reading each
// once, and gives the same file as a copying load would.
TEST(WriterReferenceTest, SaveCopiesTheDataFromTheirFile)
{
    ReferencedFile big{{LongScanJpeg()}};
    ReferencedFile small{{ReadFixture("grey.jpg")}};
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    ASSERT_TRUE(AddReferencedPage(document, big));
    ASSERT_TRUE(AddReferencedPage(document, small));
    EXPECT_EQ(big.file.calls, 1);   // the header, not the 200 KB of scan after it
    EXPECT_EQ(big.reopens, 0);
    big.file.calls = 0;

    MemorySink sink;
    ASSERT_TRUE(FPDF_SaveAsCopy(document, &sink.fileWrite, 0));
    EXPECT_EQ(big.reopens, 1);
    EXPECT_EQ(big.closes, 1);
    EXPECT_EQ(small.closes, 1);
    EXPECT_FALSE(big.file.outOfBounds);
    EXPECT_LE(big.file.largestRequest, 64u * 1024);
    EXPECT_EQ(size_t(big.file.calls), (big.file.bytes.size() + 65535) / 65536);
    std::string why;
    EXPECT_TRUE(pdf_structure::CheckPdfStructure(sink.bytes, &why)) << why;

    FPDF_DOCUMENT copied = FPDF_CreateNewDocument();
    MemoryFile bigCopy{LongScanJpeg()};
    MemoryFile smallCopy{ReadFixture("grey.jpg")};
    for (MemoryFile* file : {&bigCopy, &smallCopy}) {
        FPDF_PAGE page = FPDFPage_New(copied, 99, 240, 160);
        const double matrix[6] = {240, 0, 0, 160, 0, 0};
        ASSERT_TRUE(AddImage(page, copied, *file, matrix));
        FPDFPage_GenerateContent(page);
        FPDF_ClosePage(page);
    }
    EXPECT_EQ(sink.bytes, Save(copied));
    FPDF_CloseDocument(copied);
    {
        std::ofstream bigFile("referenced_big.jpg", std::ios::binary);
        bigFile.write(reinterpret_cast<const char*>(big.file.bytes.data()),
                      std::streamsize(big.file.bytes.size()));
    }
    SaveForReaders(document, "referenced",
                   {"--pages", "2", "--images", "2", "--extract", "0", "referenced_big.jpg",
                    "--extract", "1", "fixtures/grey.jpg", "--pdfjs"});
}

struct ChangeCase {
    const char* name;
    void (*change)(ReferencedFile& referenced);
    bool saved;
    bool headerChanged;
};

const ChangeCase kChanges[] = {
    {"unchanged", [](ReferencedFile&) {}, true, false},
    // Same length and header: the file is still whole, only the data differ.
    {"after_header", [](ReferencedFile& r) { r.file.bytes[r.file.bytes.size() - 3] ^= 0x10; }, true, false},
    {"grown", [](ReferencedFile& r) { r.file.bytes.push_back(0); }, false, false},
    {"shrunk", [](ReferencedFile& r) { r.file.bytes.pop_back(); }, false, false},
    {"emptied", [](ReferencedFile& r) { r.file.bytes.clear(); }, false, false},
    {"frame_width", [](ReferencedFile& r) { r.file.bytes[FrameHeaderAt(r.file.bytes) + 8] ^= 1; }, false, true},
    {"comment_in_header", [](ReferencedFile& r) { r.file.bytes[FrameHeaderAt(r.file.bytes) - 100] ^= 1; }, false, true},
    {"gone", [](ReferencedFile& r) { r.reopenFails = true; }, false, false},
    {"read_fails", [](ReferencedFile& r) { r.file.failFromCall = r.file.calls + 2; }, false, false},
};

// Whatever happens to a file between its load and the save, a save that succeeds
// is whole, and one that fails wrote no byte of a changed header: for a header in one
// block as for one over several.
TEST(WriterReferenceTest, DataChangedBeforeTheSaveFailIt)
{
    for (const ChangeCase& c : kChanges) {
      for (const Bytes& original : {LongScanJpeg(), BigJpeg()}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << original.size() << " bytes");
        Bytes jpeg = original;
        // A comment before the frame, where a change lies in the header's first block.
        const Bytes comment = {0xFF, 0xFE, 0x00, 0x6E};
        jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
        jpeg.insert(jpeg.begin() + 6, 108, 'c');
        ReferencedFile referenced{{jpeg}};
        FPDF_DOCUMENT document = FPDF_CreateNewDocument();
        ASSERT_TRUE(AddReferencedPage(document, referenced));
        c.change(referenced);
        MemorySink sink;
        EXPECT_EQ(bool(FPDF_SaveAsCopy(document, &sink.fileWrite, 0)), c.saved);
        EXPECT_FALSE(sink.calledAfterFailure);
        EXPECT_EQ(referenced.closes, referenced.reopenFails ? 0 : 1);
        if (c.saved) {
            std::string why;
            EXPECT_TRUE(pdf_structure::CheckPdfStructure(sink.bytes, &why)) << why;
        } else if (c.headerChanged) {
            EXPECT_EQ(sink.bytes.find("\xFF\xD8\xFF\xFE"), std::string::npos);
        }
        FPDF_CloseDocument(document);
      }
    }
}

// Three pages of different heights, so that an item's top names its own page.
FPDF_DOCUMENT ThreePageDocument()
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    for (int index = 0; index < 3; ++index)
        FPDF_ClosePage(FPDFPage_New(document, index, 300, 200 + 100 * index));
    return document;
}

FPDF_WIDESTRING Wide(const char16_t* text)
{
    return reinterpret_cast<FPDF_WIDESTRING>(text);
}

struct OutlineCase {
    const char16_t* title;
    int pageIndex;
};

struct BookCase {
    const char* name;
    FPDF_VIEWERPREFERENCES preferences;
    std::vector<OutlineCase> outline;
    const char* readersShow;   // book_readers.py's description
};

const std::vector<OutlineCase> kOutline = {
    {u"第1巻", 0},
    {u"\U0001F4F7 旅行 2024", 2},
    // An unpaired surrogate cannot be written in UTF-16: readers get U+FFFD.
    {u"\xD800 and \xDC00", 2},
    {u"", 1},
};
const char kOutlineShown[] =
    u8R"([["第1巻", 1], ["📷 旅行 2024", 3], ["� and �", 3], ["", 2]])";

const BookCase kBooks[] = {
    {"book_plain", {0, 0}, {},
     R"({"version": "1.4", "layout": null, "mode": null, "direction": null, "outline": []})"},
    {"book_r2l", {1, 0}, {},
     R"({"version": "1.4", "layout": null, "mode": null, "direction": "R2L", "outline": []})"},
    // The layout came with PDF 1.5.
    {"book_spread", {0, 1}, {},
     R"({"version": "1.5", "layout": "TwoPageRight", "mode": null, "direction": null, "outline": []})"},
    {"book_r2l_spread", {1, 1}, {},
     R"({"version": "1.5", "layout": "TwoPageRight", "mode": null, "direction": "R2L", "outline": []})"},
    {"book_outline", {0, 0}, kOutline, nullptr},
    {"book_all", {1, 1}, kOutline, nullptr},
};

std::string ExpectedBook(const BookCase& book)
{
    if (book.readersShow)
        return book.readersShow;
    const bool spread = book.preferences.twoPageRight != 0;
    return std::string(R"({"version": ")") + (spread ? "1.5" : "1.4") + R"(", "layout": )" +
           (spread ? R"("TwoPageRight")" : "null") + R"(, "mode": "UseOutlines", "direction": )" +
           (book.preferences.rightToLeft ? R"("R2L")" : "null") + R"(, "outline": )" +
           kOutlineShown + "}";
}

class WriterBookTest : public testing::TestWithParam<BookCase> {};

// Every combination of binding, spreads and an outline, as three readers show it.
TEST_P(WriterBookTest, ReadersShowTheBookAsSet)
{
    const BookCase& book = GetParam();
    FPDF_DOCUMENT document = ThreePageDocument();
    ASSERT_TRUE(FPDF_SetViewerPreferences(document, &book.preferences));
    for (const OutlineCase& item : book.outline)
        ASSERT_TRUE(FPDF_AppendOutlineItem(document, Wide(item.title), item.pageIndex));
    const std::string pdf = Save(document);
    std::string why;
    EXPECT_TRUE(pdf_structure::CheckPdfStructure(pdf, &why)) << why;
    SaveForReaders(document, book.name, {"--pages", "3", "--pdfjs", "--book", ExpectedBook(book)});
}

INSTANTIATE_TEST_SUITE_P(Books, WriterBookTest, testing::ValuesIn(kBooks),
                         [](const testing::TestParamInfo<BookCase>& info) {
                             return std::string(info.param.name);
                         });

// Preferences set off, or set and then unset, leave the file as it is without them.
TEST(WriterBookTest, PreferencesOffSaveTheFileAsWithout)
{
    FPDF_DOCUMENT plain = ThreePageDocument();
    const std::string without = Save(plain);
    EXPECT_EQ(without.compare(0, 9, "%PDF-1.4\n"), 0);
    FPDF_CloseDocument(plain);

    FPDF_DOCUMENT document = ThreePageDocument();
    const FPDF_VIEWERPREFERENCES off = {0, 0};
    const FPDF_VIEWERPREFERENCES on = {1, 1};
    EXPECT_TRUE(FPDF_SetViewerPreferences(document, &off));
    EXPECT_EQ(Save(document), without);
    EXPECT_TRUE(FPDF_SetViewerPreferences(document, &on));
    EXPECT_EQ(Save(document).compare(0, 9, "%PDF-1.5\n"), 0);
    EXPECT_TRUE(FPDF_SetViewerPreferences(document, nullptr));
    EXPECT_EQ(Save(document), without);
    EXPECT_FALSE(FPDF_SetViewerPreferences(nullptr, &on));
    FPDF_CloseDocument(document);
}

// An item that names no page, or has no title, is refused and changes nothing.
TEST(WriterBookTest, RefusedItemsLeaveTheOutlineAsItWas)
{
    FPDF_DOCUMENT document = ThreePageDocument();
    const std::string without = Save(document);
    for (int pageIndex : {-1, 3, INT32_MIN, INT32_MAX})
        EXPECT_FALSE(FPDF_AppendOutlineItem(document, Wide(u"x"), pageIndex)) << pageIndex;
    EXPECT_FALSE(FPDF_AppendOutlineItem(document, nullptr, 0));
    EXPECT_FALSE(FPDF_AppendOutlineItem(nullptr, Wide(u"x"), 0));
    EXPECT_EQ(Save(document), without);
    FPDF_CloseDocument(document);

    FPDF_DOCUMENT empty = FPDF_CreateNewDocument();
    EXPECT_FALSE(FPDF_AppendOutlineItem(empty, Wide(u"x"), 0));
    FPDF_CloseDocument(empty);
}

// An item opens the page it was given, wherever later insertions move it.
TEST(WriterBookTest, ItemsStayWithTheirPages)
{
    FPDF_DOCUMENT document = ThreePageDocument();
    ASSERT_TRUE(FPDF_AppendOutlineItem(document, Wide(u"last"), 2));
    ASSERT_TRUE(FPDF_AppendOutlineItem(document, Wide(u"first"), 0));
    FPDF_ClosePage(FPDFPage_New(document, 0, 300, 150));
    FPDF_ClosePage(FPDFPage_New(document, 2, 300, 160));
    SaveForReaders(document, "book_moved_pages",
                   {"--pages", "5", "--book",
                    R"({"version": "1.4", "layout": null, "mode": "UseOutlines", "direction": null, )"
                    R"("outline": [["last", 5], ["first", 2]]})"});
}

// The structural check itself finds the faults it exists for.
TEST(PdfStructureCheck, FindsBrokenOffsetsAndLengths)
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    MemoryFile file{ReadFixture("grey.jpg")};
    FPDF_PAGE page = FPDFPage_New(document, 0, 24, 16);
    const double matrix[6] = {24, 0, 0, 16, 0, 0};
    ASSERT_TRUE(AddImage(page, document, file, matrix));
    FPDFPage_GenerateContent(page);
    const std::string good = Save(document);
    FPDF_CloseDocument(document);
    ASSERT_TRUE(pdf_structure::CheckPdfStructure(good));

    const size_t length = good.find("/Length ", good.find("/Subtype /Image")) + 8;
    std::string longer = good;
    longer[length] = char(longer[length] + 1);
    std::string shifted = good;
    shifted.insert(good.find("3 0 obj"), " ");
    const std::string cut = good.substr(0, good.size() - 1);
    for (const std::string& bad : {longer, shifted, cut})
        EXPECT_FALSE(pdf_structure::CheckPdfStructure(bad));
}

}  // namespace

namespace {

// Each object of pdf by its number, from its offset up to the one after it in the file.
std::map<uint64_t, std::string> ObjectsOf(const std::string& pdf)
{
    const size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    const size_t count = std::stoul(pdf.substr(xref + 7));
    const size_t table = pdf.find('\n', xref + 7) + 1;
    std::vector<std::pair<size_t, uint64_t>> starts;
    for (size_t number = 1; number < count; ++number)
        starts.emplace_back(std::stoul(pdf.substr(table + number * 20, 10)), number);
    std::sort(starts.begin(), starts.end());
    std::map<uint64_t, std::string> objects;
    for (size_t index = 0; index < starts.size(); ++index) {
        const size_t end = index + 1 < starts.size() ? starts[index + 1].first : xref;
        objects[starts[index].second] = pdf.substr(starts[index].first, end - starts[index].first);
    }
    return objects;
}

// The pages of the streamed tests: a referenced image, a copied one, and a page without
// any, each made the same way in every document.
struct StreamedPages {
    ReferencedFile big{{LongScanJpeg()}};
    MemoryFile grey{ReadFixture("grey.jpg")};

    void Add(FPDF_DOCUMENT document, int index)
    {
        if (index % 3 == 0) {
            ASSERT_TRUE(AddReferencedPage(document, big));
        } else if (index % 3 == 1) {
            FPDF_PAGE page = FPDFPage_New(document, 99, 24, 16);
            const double matrix[6] = {24, 0, 0, 16, 0, 0};
            ASSERT_TRUE(AddImage(page, document, grey, matrix));
            FPDFPage_GenerateContent(page);
        } else {
            FPDF_PAGE page = FPDFPage_New(document, 99, 300, 200);
            FPDFPage_GenerateContent(page);
        }
    }
};

// The spreads and the binding, which the header and the catalog show.
void ShowAsABook(FPDF_DOCUMENT document)
{
    const FPDF_VIEWERPREFERENCES preferences{1, 1};
    ASSERT_TRUE(FPDF_SetViewerPreferences(document, &preferences));
}

void Bookmark(FPDF_DOCUMENT document, int pageIndex)
{
    const std::u16string title = u"第" + std::u16string(1, char16_t(u'0' + pageIndex));
    ASSERT_TRUE(FPDF_AppendOutlineItem(document,
                                       reinterpret_cast<FPDF_WIDESTRING>(title.c_str()), pageIndex));
}

void Describe(FPDF_DOCUMENT document)
{
    const FPDF_DATETIME date{2024, 3, 30, 10, 0, 0, 540};
    FPDF_DOCUMENTINFO info{};
    info.creationDate = &date;
    info.producer = "test";
    ASSERT_TRUE(FPDF_SetDocumentInfo(document, &info));
}

}  // namespace

// Pages streamed as they are made give the objects of a whole save, byte for byte and
// with the same numbers, bookmarks and preferences included; only the catalog and the
// page tree move after the pages. Each streamed page's data are copied when it is
// streamed.
TEST(WriterStreamTest, StreamedSaveHoldsTheObjectsOfAWholeSave)
{
    StreamedPages wholePages;
    FPDF_DOCUMENT whole = FPDF_CreateNewDocument();
    ShowAsABook(whole);
    for (int index = 0; index < 5; ++index)
        wholePages.Add(whole, index);
    Bookmark(whole, 1);
    Bookmark(whole, 4);
    Describe(whole);
    const std::string expected = Save(whole);
    FPDF_CloseDocument(whole);

    StreamedPages pages;
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    ShowAsABook(document);
    MemorySink sink;
    pages.Add(document, 0);
    ASSERT_TRUE(FPDF_StreamPages(document, &sink.fileWrite));
    EXPECT_EQ(pages.big.reopens, 1);
    EXPECT_EQ(pages.big.closes, 1);
    ASSERT_TRUE(FPDF_StreamPages(document, &sink.fileWrite));   // nothing new: nothing written
    // The header, which names the version, is out.
    const FPDF_VIEWERPREFERENCES plain{0, 0};
    EXPECT_FALSE(FPDF_SetViewerPreferences(document, &plain));
    for (int index = 1; index < 4; ++index)
        pages.Add(document, index);
    ASSERT_TRUE(FPDF_StreamPages(document, &sink.fileWrite));
    EXPECT_EQ(pages.big.reopens, 2);
    pages.Add(document, 4);
    Bookmark(document, 1);   // a page written already
    Bookmark(document, 4);   // one not yet
    EXPECT_FALSE(FPDF_AppendOutlineItem(document, reinterpret_cast<FPDF_WIDESTRING>(u"x"), 5));
    Describe(document);
    ASSERT_TRUE(FPDF_SaveAsCopy(document, &sink.fileWrite, 0));
    EXPECT_EQ(sink.bytes.compare(0, 8, "%PDF-1.5"), 0);
    for (uint32_t size : sink.blockSizes)
        EXPECT_LE(size, 64u * 1024);
    std::string why;
    EXPECT_TRUE(pdf_structure::CheckPdfStructure(sink.bytes, &why)) << why;
    EXPECT_EQ(ObjectsOf(sink.bytes), ObjectsOf(expected));
    EXPECT_GT(sink.bytes.find("1 0 obj"), sink.bytes.find("3 0 obj"));
    // A save that has ended stays ended.
    MemorySink again;
    EXPECT_FALSE(FPDF_SaveAsCopy(document, &sink.fileWrite, 0));
    EXPECT_FALSE(FPDF_StreamPages(document, &sink.fileWrite));
    EXPECT_FALSE(FPDF_AppendOutlineItem(document, reinterpret_cast<FPDF_WIDESTRING>(u"x"), 0));
    EXPECT_FALSE(FPDF_SaveAsCopy(document, &again.fileWrite, 0));
    EXPECT_TRUE(again.bytes.empty());
    FPDF_CloseDocument(document);

    std::ofstream("streamed_big.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(pages.big.file.bytes.data()),
               std::streamsize(pages.big.file.bytes.size()));
    WriteFile("streamed.pdf", sink.bytes);
    WriteFile("streamed.args",
              "--pages\n5\n--images\n4\n--page-size\n1\n240\n160\n--page-size\n2\n24\n16\n"
              "--page-size\n3\n300\n200\n--extract\n0\nstreamed_big.jpg\n--extract\n1\n"
              "fixtures/grey.jpg\n--extract\n3\nfixtures/grey.jpg\n--pdfjs\n--book\n"
              u8R"({"version": "1.5", "layout": "TwoPageRight", "mode": "UseOutlines", )"
              u8R"("direction": "R2L", "outline": [["第1", 2], ["第4", 5]]})" "\n");
}

// A page made after some were streamed goes after them whatever its index; among the
// pages not streamed yet, the index places it as ever.
TEST(WriterStreamTest, NewPagesFollowTheStreamedOnes)
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    MemorySink sink;
    FPDFPage_New(document, 0, 100, 50);
    FPDFPage_New(document, 1, 200, 50);
    ASSERT_TRUE(FPDF_StreamPages(document, &sink.fileWrite));
    const struct { int index; double width; } insertions[] = {
        {0, 300}, {99, 500}, {3, 400}, {-1, 350},
    };
    for (const auto& insertion : insertions)
        ASSERT_NE(FPDFPage_New(document, insertion.index, insertion.width, 50), nullptr);
    ASSERT_TRUE(FPDF_SaveAsCopy(document, &sink.fileWrite, 0));
    FPDF_CloseDocument(document);
    const int order[] = {100, 200, 350, 300, 400, 500};
    std::string checks = "--pages\n" + std::to_string(std::size(order)) + "\n--pdfjs\n";
    for (size_t index = 0; index < std::size(order); ++index)
        checks += "--page-size\n" + std::to_string(index + 1) + "\n" +
                  std::to_string(order[index]) + "\n50\n";
    WriteFile("streamed_order.pdf", sink.bytes);
    WriteFile("streamed_order.args", checks);
}

// A streamed save ends at its first failure, a write's or a referenced file's that
// changed since its load, whichever call meets it: nothing is written after it and every
// later call fails. Another sink than the save's is refused and gets nothing.
TEST(WriterStreamTest, StreamedSaveStopsAtTheFirstFailure)
{
    const auto stream = [](MemorySink& sink, StreamedPages& pages, bool changeFile) {
        FPDF_DOCUMENT document = FPDF_CreateNewDocument();
        bool ok = true;
        for (int index = 0; index < 6; ++index) {
            pages.Add(document, index);
            if (changeFile && index == 3)
                pages.big.file.bytes.push_back(0);
            if (index % 2 == 1)
                ok = FPDF_StreamPages(document, &sink.fileWrite) && ok;
        }
        MemorySink other;
        EXPECT_FALSE(FPDF_StreamPages(document, &other.fileWrite));
        EXPECT_TRUE(other.bytes.empty());
        ok = FPDF_SaveAsCopy(document, &sink.fileWrite, 0) && ok;
        FPDF_CloseDocument(document);
        return ok;
    };
    MemorySink whole;
    StreamedPages wholePages;
    ASSERT_TRUE(stream(whole, wholePages, false));
    const size_t calls = whole.blockSizes.size();
    EXPECT_GE(calls, 6u);
    for (size_t failing = 0; failing < calls; ++failing) {
        MemorySink sink;
        sink.failAtCall = int(failing);
        StreamedPages pages;
        EXPECT_FALSE(stream(sink, pages, false)) << "failing call " << failing;
        EXPECT_FALSE(sink.calledAfterFailure) << "failing call " << failing;
    }
    MemorySink changed;
    StreamedPages pages;
    EXPECT_FALSE(stream(changed, pages, true));
    // The pages streamed before the change went out whole; nothing of the changed one did.
    EXPECT_EQ(pages.big.reopens, 2);
    EXPECT_LT(changed.bytes.size(), whole.bytes.size());
    EXPECT_EQ(changed.bytes.find("xref"), std::string::npos);
}
