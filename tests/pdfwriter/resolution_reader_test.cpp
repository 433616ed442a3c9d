// The resolution readers on small files that ImageMagick and exiftool wrote, some of
// them patched (fixtures/resolution/make_fixtures.sh), whole and cut short, read
// through a file access that refuses and counts any read outside the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "pdfwriter/resolution_reader.h"
#include "tests/pdfwriter/recorded_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(QW_RESOLUTION_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reader for the file's kind, as the name tells it.
ImageResolution ReadByKind(const std::string& name, const FPDF_FILEACCESS& access, unsigned frame)
{
    const std::string extension = name.substr(name.rfind('.'));
    if (extension == ".jpg")
        return ReadJpegResolution(access);
    if (extension == ".png")
        return ReadPngResolution(access);
    return ReadTiffResolution(access, frame);
}

void ExpectResolution(const ImageResolution& actual, bool stated, double xDpi, double yDpi)
{
    EXPECT_EQ(actual.stated, stated);
    EXPECT_NEAR(actual.xDpi, stated ? xDpi : 0.0, 1e-9);
    EXPECT_NEAR(actual.yDpi, stated ? yDpi : 0.0, 1e-9);
}

struct FixtureCase {
    const char* file;
    unsigned frame;
    bool stated;
    double xDpi, yDpi;
};

void PrintTo(const FixtureCase& row, std::ostream* out)
{
    *out << row.file << " frame " << row.frame;
}

constexpr double kCm = 2.54;      // per centimetre to per inch
constexpr double kM = 0.0254;     // per metre to per inch

const FixtureCase kFixtures[] = {
    {"jfif_300dpi.jpg", 0, true, 300, 300},
    {"jfif_per_cm.jpg", 0, true, 118 * kCm, 59 * kCm},
    // The range includes its ends.
    {"jfif_10dpi.jpg", 0, true, 10, 10},
    {"jfif_9dpi.jpg", 0, false, 0, 0},
    {"jfif_20000dpi.jpg", 0, false, 0, 0},
    {"jfif_zero_density.jpg", 0, false, 0, 0},
    // Units 0: an aspect ratio, no resolution.
    {"jfif_without_density_unit.jpg", 0, false, 0, 0},
    {"exif_300dpi.jpg", 0, true, 300, 300},   // Motorola byte order
    {"exif_per_cm_intel.jpg", 0, true, 118 * kCm, 59 * kCm},
    // Without ResolutionUnit, inches.
    {"exif_without_unit.jpg", 0, true, 150, 150},
    {"exif_unit_none.jpg", 0, false, 0, 0},
    {"exif_zero.jpg", 0, false, 0, 0},
    {"exif_10000dpi.jpg", 0, true, 10000, 10000},
    {"exif_10001dpi.jpg", 0, false, 0, 0},
    {"exif_zero_denominator.jpg", 0, false, 0, 0},
    {"exif_x_only.jpg", 0, false, 0, 0},
    {"exif_y_short.jpg", 0, false, 0, 0},
    // Both stated and disagreeing: Exif wins.
    {"jfif72_exif300.jpg", 0, true, 300, 300},
    // An Exif resolution that cannot be used leaves the JFIF density in force.
    {"jfif300_exif_unit_none.jpg", 0, true, 300, 300},
    {"jfif300_exif_zero.jpg", 0, true, 300, 300},
    {"png_300dpi.png", 0, true, 11811 * kM, 5905 * kM},
    {"png_no_phys.png", 0, false, 0, 0},
    {"png_unit_unknown.png", 0, false, 0, 0},
    // Each of these libpng warns about and ignores.
    {"png_bad_crc.png", 0, false, 0, 0},
    {"png_phys_after_idat.png", 0, false, 0, 0},
    {"png_phys_long.png", 0, false, 0, 0},
    {"tiff_intel.tif", 0, true, 300, 150},
    {"tiff_motorola.tif", 0, true, 300, 150},
    {"tiff_per_cm.tif", 0, true, 118 * kCm, 118 * kCm},
    {"tiff_unit_none.tif", 0, false, 0, 0},
    {"tiff_without_unit.tif", 0, true, 300, 150},
    // Three pages, each with its own resolution.
    {"tiff_pages.tif", 0, true, 200, 200},
    {"tiff_pages.tif", 1, true, 400, 400},
    {"tiff_pages.tif", 2, true, 100, 50},
    {"tiff_pages.tif", 3, false, 0, 0},
    // A frame index counts only for a TIFF.
    {"jfif_300dpi.jpg", 2, true, 300, 300},
};

class ResolutionFixtures : public testing::TestWithParam<FixtureCase> {};

TEST_P(ResolutionFixtures, GiveTheStatedResolutionOrNone)
{
    const FixtureCase& row = GetParam();
    const Bytes bytes = ReadFixture(row.file);
    ASSERT_GT(bytes.size(), 8u) << "fixture " << row.file << " missing";

    RecordedFile file{bytes};
    ExpectResolution(ReadImageResolution(RecordedFileAccess(file), row.frame), row.stated,
                     row.xDpi, row.yDpi);
    EXPECT_FALSE(file.outOfBounds);

    RecordedFile again{bytes};
    ExpectResolution(ReadByKind(row.file, RecordedFileAccess(again), row.frame), row.stated,
                     row.xDpi, row.yDpi);
    EXPECT_FALSE(again.outOfBounds);
    ExpectResolution(ReadImageResolution(bytes.data(), bytes.size(), row.frame), row.stated,
                     row.xDpi, row.yDpi);
}

INSTANTIATE_TEST_SUITE_P(Files, ResolutionFixtures, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                             std::string name = info.param.file;
                             name[name.rfind('.')] = '_';
                             return name + "_frame" + std::to_string(info.param.frame);
                         });

// Each file read by the readers of the other kinds: nothing.
TEST(ResolutionReaders, FindNothingInAFileOfAnotherKind)
{
    for (const char* name : {"jfif_300dpi.jpg", "png_300dpi.png", "tiff_intel.tif"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadFixture(name);
        ASSERT_GT(bytes.size(), 8u);
        RecordedFile file{bytes};
        const FPDF_FILEACCESS access = RecordedFileAccess(file);
        int stated = 0;
        stated += ReadJpegResolution(access).stated;
        stated += ReadPngResolution(access).stated;
        stated += ReadTiffResolution(access).stated;
        EXPECT_EQ(stated, 1);
        EXPECT_FALSE(file.outOfBounds);
    }
}

// Every prefix of a file gives either nothing or the whole file's resolution, never
// another value, and never reads past its end; once the part that states the
// resolution is whole, so is the answer.
TEST(ResolutionReaders, AFileCutShortGivesNothingOrTheWholeAnswer)
{
    struct Page {
        const char* file;
        unsigned frame;
    };
    for (const Page& page : {Page{"jfif_300dpi.jpg", 0}, Page{"exif_300dpi.jpg", 0},
                             Page{"exif_per_cm_intel.jpg", 0}, Page{"png_300dpi.png", 0},
                             Page{"tiff_intel.tif", 0}, Page{"tiff_motorola.tif", 0},
                             Page{"tiff_pages.tif", 2}}) {
        SCOPED_TRACE(page.file);
        const Bytes whole = ReadFixture(page.file);
        ASSERT_GT(whole.size(), 8u);
        const ImageResolution expected =
            ReadImageResolution(whole.data(), whole.size(), page.frame);
        ASSERT_TRUE(expected.stated);
        bool statedBefore = false;
        for (size_t size = 0; size <= whole.size(); ++size) {
            RecordedFile file{Bytes(whole.begin(), whole.begin() + long(size))};
            const ImageResolution actual =
                ReadImageResolution(RecordedFileAccess(file), page.frame);
            EXPECT_FALSE(file.outOfBounds) << size << " bytes";
            if (actual.stated) {
                EXPECT_EQ(actual.xDpi, expected.xDpi) << size << " bytes";
                EXPECT_EQ(actual.yDpi, expected.yDpi) << size << " bytes";
            } else {
                EXPECT_FALSE(statedBefore) << "lost again at " << size << " bytes";
            }
            statedBefore = actual.stated;
        }
    }
}

// The segment or chunk that states the resolution must be whole: one byte short of
// its end gives nothing.
TEST(ResolutionReaders, ASegmentCutByOneByteGivesNothing)
{
    struct Cut {
        const char* file;
        size_t end;   // where the stating segment or chunk ends; 0: the first JPEG segment's end
    };
    // A PNG's pHYs follows the 8-byte signature and the 25 bytes of IHDR, and takes 21.
    for (const Cut& cut : {Cut{"jfif_300dpi.jpg", 0}, Cut{"exif_300dpi.jpg", 0},
                           Cut{"png_300dpi.png", 8 + 25 + 21}}) {
        SCOPED_TRACE(cut.file);
        const Bytes whole = ReadFixture(cut.file);
        ASSERT_GT(whole.size(), 8u);
        const size_t end = cut.end != 0 ? cut.end : 4 + ((size_t(whole[4]) << 8) | whole[5]);
        ASSERT_LT(end, whole.size());
        EXPECT_TRUE(ReadImageResolution(whole.data(), end).stated);
        EXPECT_FALSE(ReadImageResolution(whole.data(), end - 1).stated);
    }
}

TEST(ResolutionReaders, StopAtTheFirstReadThatFails)
{
    const Bytes bytes = ReadFixture("tiff_intel.tif");
    ASSERT_GT(bytes.size(), 8u);
    RecordedFile file{bytes};
    file.failFromCall = 0;
    EXPECT_FALSE(ReadImageResolution(RecordedFileAccess(file)).stated);
    EXPECT_EQ(file.calls, 1);
}

TEST(ResolutionReaders, FindNothingInWhatIsNoImage)
{
    const unsigned char text[] = "II*\0 and then no TIFF at all";
    EXPECT_FALSE(ReadImageResolution(nullptr, 0).stated);
    EXPECT_FALSE(ReadImageResolution(text, 0).stated);
    EXPECT_FALSE(ReadImageResolution(text, 3).stated);
    EXPECT_FALSE(ReadImageResolution(text, sizeof text).stated);
    const FPDF_FILEACCESS noReader{100, nullptr, nullptr};
    EXPECT_FALSE(ReadImageResolution(noReader).stated);
}

uint32_t Intel32(const Bytes& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}

// Where the link to the next IFD of the little-endian IFD at ifd lies.
size_t NextIfdLink(const Bytes& bytes, uint32_t ifd)
{
    return ifd + 2 + size_t(bytes[ifd] | (bytes[ifd + 1] << 8)) * 12;
}

// A page past the end of a chain that comes back is absent, and so not stated; no read
// goes outside the file.
void ExpectNoPage(const Bytes& bytes, unsigned frame)
{
    SCOPED_TRACE(frame);
    RecordedFile file{bytes};
    EXPECT_FALSE(ReadTiffResolution(RecordedFileAccess(file), frame).stated);
    EXPECT_FALSE(file.outOfBounds);
}

// A TIFF whose first IFD names itself as the next: any page asked for ends. Pages 1
// and 65535 take the link back once and the most times the chain is followed; 65536
// on are refused before any IFD is read.
TEST(ResolutionReaders, AnIfdChainThatComesBackEnds)
{
    Bytes bytes = ReadFixture("tiff_intel.tif");
    ASSERT_GT(bytes.size(), 8u);
    const uint32_t ifd = Intel32(bytes, 4);
    const size_t next = NextIfdLink(bytes, ifd);
    ASSERT_LE(next + 4, bytes.size());
    std::memcpy(&bytes[next], &bytes[4], 4);
    EXPECT_FALSE(ReadImageResolution(bytes.data(), bytes.size(), 65536).stated);
    EXPECT_FALSE(ReadImageResolution(bytes.data(), bytes.size(), 0xFFFFFFFFu).stated);

    ExpectResolution(ReadImageResolution(bytes.data(), bytes.size(), 0), true, 300, 150);
    for (unsigned frame : {1u, 2u, 65535u})
        ExpectNoPage(bytes, frame);
}

// The last of three pages linked back to the first: the three keep their own
// resolutions, and the pages past them are not there.
TEST(ResolutionReaders, AChainLinkedBackToItsFirstPageKeepsItsPages)
{
    Bytes bytes = ReadFixture("tiff_pages.tif");
    ASSERT_GT(bytes.size(), 8u);
    uint32_t ifd = Intel32(bytes, 4);
    for (int page = 0; page < 2; ++page) {
        ASSERT_LE(NextIfdLink(bytes, ifd) + 4, bytes.size());
        ifd = Intel32(bytes, NextIfdLink(bytes, ifd));
    }
    const size_t last = NextIfdLink(bytes, ifd);
    ASSERT_LE(last + 4, bytes.size());
    ASSERT_EQ(Intel32(bytes, last), 0u);
    std::memcpy(&bytes[last], &bytes[4], 4);

    ExpectResolution(ReadImageResolution(bytes.data(), bytes.size(), 0), true, 200, 200);
    ExpectResolution(ReadImageResolution(bytes.data(), bytes.size(), 1), true, 400, 400);
    ExpectResolution(ReadImageResolution(bytes.data(), bytes.size(), 2), true, 100, 50);
    for (unsigned frame : {3u, 4u, 65535u})
        ExpectNoPage(bytes, frame);
    EXPECT_FALSE(ReadImageResolution(bytes.data(), bytes.size(), 65536).stated);
}

struct PointSizeCase {
    const char* name;
    unsigned width, height;
    ImageResolution resolution;
    double pointWidth, pointHeight;
};

void PrintTo(const PointSizeCase& row, std::ostream* out)
{
    *out << row.name;
}

class PointSizes : public testing::TestWithParam<PointSizeCase> {};

TEST_P(PointSizes, ArePixelsTimes72OverTheResolution)
{
    const PointSizeCase& row = GetParam();
    const PointSize size = ImagePointSize(row.width, row.height, row.resolution);
    EXPECT_NEAR(size.width, row.pointWidth, 1e-9);
    EXPECT_NEAR(size.height, row.pointHeight, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointSizes,
    testing::Values(
        // A 300 dpi A4 scan gets an A4 page.
        PointSizeCase{"a4_scan", 2480, 3508, {true, 300, 300}, 595.2, 841.92},
        PointSizeCase{"axes_apart", 600, 600, {true, 300, 150}, 144, 288},
        PointSizeCase{"not_stated", 2480, 3508, {}, 2480, 3508},
        PointSizeCase{"range_ends", 100, 10000, {true, 10, 10000}, 720, 72},
        // Made by hand outside the range: one point a pixel, no division by zero.
        PointSizeCase{"zero", 640, 480, {true, 0, 0}, 640, 480},
        PointSizeCase{"one_axis_out", 640, 480, {true, 300, 9.5}, 640, 480},
        PointSizeCase{"too_fine", 640, 480, {true, 10000.5, 300}, 640, 480}),
    [](const testing::TestParamInfo<PointSizeCase>& info) { return std::string(info.param.name); });

}  // namespace
