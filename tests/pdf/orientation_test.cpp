// Orientation geometry: the displayed size and the image matrix for each EXIF
// orientation. The matrix test reads the expected corners from the tag's own
// definition (where the stored row 0 and column 0 are shown). The render test leaves
// orient_*.pdf and their .rect files for check_orientation.sh, which compares
// poppler's rendering with ImageMagick's -auto-orient of the same fixture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/orientation.h"
#include "pdf/page_layout.h"
#include "pdfwriter/exif_reader.h"
#include "pdfwriter/pdf_writer.h"
#include "tests/common/exif_corners.h"
#include "tests/pdf/page_formats.h"

namespace {

struct Point {
    double x, y;
};

Point Apply(const ImageMatrix& m, Point p)
{
    return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

Point CornerOf(const PageLayout& layout, Corner corner)
{
    const double left = layout.offsetX;
    const double bottom = layout.offsetY;
    const double right = left + layout.drawWidth;
    const double top = bottom + layout.drawHeight;
    switch (corner) {
    case TL: return {left, top};
    case TR: return {right, top};
    case BL: return {left, bottom};
    default: return {right, bottom};
    }
}

TEST(OrientedImageMatrix, PutsTheStoredCornersWhereTheTagShowsThem)
{
    const PageLayout layout = {595, 842, 300, 400, 147, 221};
    for (const CornerCase& row : kExifCorners) {
        const ImageMatrix matrix = OrientedImageMatrix(row.orientation, layout);
        // In image space the stored top row runs along y = 1.
        const Point stored[3] = {{0, 1}, {1, 1}, {0, 0}};
        const Corner shown[3] = {row.storedTopLeft, row.storedTopRight, row.storedBottomLeft};
        for (int index = 0; index < 3; ++index) {
            const Point got = Apply(matrix, stored[index]);
            const Point want = CornerOf(layout, shown[index]);
            EXPECT_DOUBLE_EQ(got.x, want.x) << "tag " << row.orientation << " corner " << index;
            EXPECT_DOUBLE_EQ(got.y, want.y) << "tag " << row.orientation << " corner " << index;
        }
    }
}

TEST(OrientedImageMatrix, UprightIsThePlainRectangleAndUnknownValuesCountAsUpright)
{
    const PageLayout layout = {595, 842, 595, 298, 0, 272};
    for (int orientation : {1, 0, 9, -3}) {
        const ImageMatrix m = OrientedImageMatrix(orientation, layout);
        EXPECT_EQ(m.a, 595);
        EXPECT_EQ(m.b, 0);
        EXPECT_EQ(m.c, 0);
        EXPECT_EQ(m.d, 298);
        EXPECT_EQ(m.e, 0);
        EXPECT_EQ(m.f, 272);
    }
}

TEST(DisplayedImageSize, ExchangesTheSidesForTheQuarterTurns)
{
    for (int orientation = 0; orientation <= 9; ++orientation) {
        const ImageSize size = DisplayedImageSize(orientation, 4000, 3000);
        const bool turned = orientation >= 5 && orientation <= 8;
        EXPECT_EQ(size.width, turned ? 3000 : 4000) << orientation;
        EXPECT_EQ(size.height, turned ? 4000 : 3000) << orientation;
    }
}

struct TurnCase {
    int orientation;
    int quarterTurns;
    int expected;
};

// Each row read from the tags' definitions: what the tag shows, then turned clockwise.
constexpr TurnCase kTurnCases[] = {
    {1, 1, 6},     // upright, a quarter clockwise: what 6 asks for
    {1, 2, 3},
    {1, 3, 8},
    {1, -1, 8},    // a quarter counter-clockwise
    {1, 4, 1},     // full round
    {6, 1, 3},     // a quarter on top of a quarter: half round
    {6, -1, 1},    // and back upright
    {3, 1, 8},
    {8, 1, 1},
    {2, 1, 7},     // mirrored left to right, then a quarter clockwise
    {2, 2, 4},     // mirrored and half round: mirrored top to bottom
    {4, 1, 5},
    {5, 1, 2},
    {7, 1, 4},
    {6, -6, 8},    // any count: -6 is half round
    {0, 1, 6},     // unknown values count as upright
    {9, 2, 3},
};

TEST(TurnOrientation, TurnsWhatTheTagShows)
{
    for (const TurnCase& row : kTurnCases)
        EXPECT_EQ(TurnOrientation(row.orientation, row.quarterTurns), row.expected)
            << "tag " << row.orientation << " turned " << row.quarterTurns;
}

// Where a shown corner goes when the shown picture turns a quarter clockwise.
Corner TurnedCorner(Corner corner)
{
    switch (corner) {
    case TL: return TR;
    case TR: return BR;
    case BR: return BL;
    default: return TL;
    }
}

// For every tag and turn: the result shows the stored corners where the tag shows them,
// turned.
TEST(TurnOrientation, AgreesWithTheTagsCornersTurned)
{
    for (const CornerCase& row : kExifCorners) {
        for (int turns = -5; turns <= 5; ++turns) {
            CornerCase want = row;
            for (int turn = 0; turn < ((turns % 4) + 4) % 4; ++turn) {
                want.storedTopLeft = TurnedCorner(want.storedTopLeft);
                want.storedTopRight = TurnedCorner(want.storedTopRight);
                want.storedBottomLeft = TurnedCorner(want.storedBottomLeft);
            }
            const CornerCase& got = kExifCorners[TurnOrientation(row.orientation, turns) - 1];
            EXPECT_TRUE(got.storedTopLeft == want.storedTopLeft &&
                        got.storedTopRight == want.storedTopRight &&
                        got.storedBottomLeft == want.storedBottomLeft)
                << "tag " << row.orientation << " turned " << turns << " gave " << got.orientation;
        }
    }
}

using Bytes = std::vector<unsigned char>;

Bytes ReadFixture(const std::string& name)
{
    std::ifstream stream(std::string(QW_ORIENTATION_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

int GetBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    const Bytes& bytes = *static_cast<const Bytes*>(param);
    if (uint64_t(position) + size > bytes.size())
        return 0;
    std::memcpy(buffer, bytes.data() + position, size);
    return 1;
}

int WriteToStream(FPDF_FILEWRITE* self, const void* data, uint32_t size);

struct StreamWrite {
    FPDF_FILEWRITE base;
    std::ofstream* stream;
};

int WriteToStream(FPDF_FILEWRITE* self, const void* data, uint32_t size)
{
    std::ofstream& stream = *reinterpret_cast<StreamWrite*>(self)->stream;
    stream.write(static_cast<const char*>(data), size);
    return bool(stream);
}

// One page per fixture: layout from the displayed size, the bytes as they are, and
// the matrix from the tag; the stored 24 x 16 JPEG is drawn upright.
TEST(OrientedImageMatrix, WritesUprightPagesForEveryTag)
{
    for (const PageFormatCase& flags : kPageFormatCases) {
        for (int tag = 1; tag <= 8; ++tag) {
            Bytes jpeg = ReadFixture("orientation_" + std::to_string(tag) + ".jpg");
            ASSERT_FALSE(jpeg.empty());
            FPDF_FILEACCESS access{uint32_t(jpeg.size()), GetBlock, &jpeg};
            const int orientation = ReadJpegOrientation(access);
            ASSERT_EQ(orientation, tag);
            const ImageSize shown = DisplayedImageSize(orientation, 24, 16);
            const PageLayout layout = ComputePageLayout(flags.settings, shown.width, shown.height);
            const ImageMatrix m = OrientedImageMatrix(orientation, layout);

            FPDF_DOCUMENT document = FPDF_CreateNewDocument();
            FPDF_PAGE page = FPDFPage_New(document, 0, layout.pageWidth, layout.pageHeight);
            FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
            ASSERT_TRUE(FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access));
            FPDFPageObj_Transform(object, m.a, m.b, m.c, m.d, m.e, m.f);
            FPDFPage_InsertObject(page, object);
            FPDFPage_GenerateContent(page);
            FPDF_ClosePage(page);
            const std::string name =
                "orient_" + std::to_string(tag) + "_" + std::string(flags.name);
            std::ofstream stream(name + ".pdf", std::ios::binary);
            StreamWrite write{{1, WriteToStream}, &stream};
            EXPECT_TRUE(FPDF_SaveAsCopy(document, &write.base, 0));
            FPDF_CloseDocument(document);
            std::ofstream(name + ".rect", std::ios::binary)
                << "orientation_" << tag << ".jpg " << layout.pageWidth << ' ' << layout.pageHeight << ' '
                << layout.drawWidth << ' ' << layout.drawHeight << ' ' << layout.offsetX << ' '
                << layout.offsetY << '\n';
        }
    }
}

}  // namespace
