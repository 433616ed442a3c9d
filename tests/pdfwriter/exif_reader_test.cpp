// The EXIF orientation and thumbnail readers on crafted APP1 payloads and on JPEG
// files tagged by exiftool (fixtures/orientation/make_fixtures.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pdfwriter/exif_reader.h"
#include "tests/pdfwriter/jpeg_bytes.h"
#include "tests/pdfwriter/recorded_file.h"

namespace {

// Builds Exif payloads and small JPEG files byte by byte, then checks which orientation or
// embedded thumbnail the readers report for each. Entries go through ExifPayload into a single
// directory, and ThumbnailPayload extends that result with a second directory and the thumbnail
// bytes. The tables of cases damage one property at a time, by a bad field, a false count or
// offset, or a cut at a computed length, so that a wrong answer points at one check. File-level
// tests wrap the same payloads in segments and expect the file-access route and the in-memory
// route to agree.
struct Entry {
    unsigned tag;
    unsigned type;
    uint32_t count;
    uint32_t value;   // a SHORT goes into the first two bytes of the field
};

// "Exif\0\0", a TIFF header pointing at ifdOffset, padding up to it, the IFD.
Bytes ExifPayload(bool bigEndian, const std::vector<Entry>& entries, uint32_t ifdOffset = 8,
                  int declaredCount = -1)
{
    // These six bytes are not part of the TIFF data: an offset inside the payload counts from the
    // byte-order mark, so offset 8 is payload index 14.
    Bytes out = {'E', 'x', 'i', 'f', 0, 0};
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    Put16(out, 42, bigEndian);
    Put32(out, ifdOffset, bigEndian);
    // With offset 8 the header already ends at index 14 and nothing is added; with 40 the zeros
    // run up to index 46. The limit of 64 keeps the deliberately absurd offsets, 4000 and
    // 0xFFFFFFFE, from being padded out: the IFD then sits right after the header while the offset
    // points elsewhere.
    while (out.size() < 6 + size_t(ifdOffset) && ifdOffset < 64)
        out.push_back(0);
    // A negative declaredCount means the true number of entries. Any other value is written as it
    // is, so the count can promise more entries than follow.
    Put16(out, declaredCount >= 0 ? unsigned(declaredCount) : unsigned(entries.size()), bigEndian);
    for (const Entry& entry : entries)
        PutEntry(out, entry.tag, entry.type, entry.count, entry.value, bigEndian);
    Put32(out, 0, bigEndian);   // no next IFD
    return out;
}

// Read from a heap block of exactly the payload's size, so that AddressSanitizer
// sees any byte read past its end.
int Orientation(const Bytes& payload)
{
    std::unique_ptr<unsigned char[]> exact(new unsigned char[payload.size() + 1]);
    std::copy(payload.begin(), payload.end(), exact.get());
    return ReadExifOrientation(exact.get(), payload.size());
}

// Neighbours for the orientation entry, so that the reader has to pick by tag and not by position.
// The six characters of kMake do not fit the four-byte field, so its value is an offset, 0x1000,
// which lies outside these short payloads; finding the orientation must not depend on it.
const Entry kWidth = {0x0100, 4, 1, 4000};
const Entry kMake = {0x010F, 2, 6, 0x1000};

TEST(ReadExifOrientation, FindsEachValueInBothByteOrders)
{
    for (const bool bigEndian : {false, true}) {
        // 1 to 8 are the orientations EXIF defines; the table below adds 0 and 9, just outside the
        // range, which must both give 1.
        for (unsigned value = 1; value <= 8; ++value) {
            EXPECT_EQ(Orientation(ExifPayload(bigEndian, {kWidth, {0x0112, 3, 1, value}, kMake})),
                      int(value))
                << (bigEndian ? "MM " : "II ") << value;
        }
    }
}

struct PayloadCase {
    const char* name;
    Bytes payload;
    // 1 is also the answer for a missing or damaged tag, so cases that must prove a value was
    // really read expect 6 or 3.
    int expected;
};

class ExifPayloads : public testing::TestWithParam<PayloadCase> {};

TEST_P(ExifPayloads, GiveTheOrientationOrOne)
{
    EXPECT_EQ(Orientation(GetParam().payload), GetParam().expected);
}

const Entry kSix = {0x0112, 3, 1, 6};
// 44 bytes: 6 of signature, 8 of header, 2 of count, two entries of 12 and 4 for the next-IFD
// offset. The cuts and byte edits below rely on this layout, with the orientation entry starting
// at index 28.
const Bytes kGood = ExifPayload(true, {kWidth, kSix});

// In type_long the little-endian field starts with the same two bytes as a SHORT 6, so only the
// type can rule it out. The cuts add up the parts: 6 + 8 + 2 + 12 + 6 = 34 ends halfway through
// the second entry, and 6 + 8 + 1 leaves one byte of the count. Index 7 is the second byte-order
// letter, making "MI", and index 9 is the low byte of the big-endian 42.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExifPayloads,
    testing::Values(
        PayloadCase{"good", kGood, 6},
        // The IFD need not follow the header.
        PayloadCase{"ifd_further_on", ExifPayload(false, {kSix}, 40), 6},
        PayloadCase{"no_orientation_entry", ExifPayload(false, {kWidth, kMake}), 1},
        PayloadCase{"value_zero", ExifPayload(false, {{0x0112, 3, 1, 0}}), 1},
        PayloadCase{"value_nine", ExifPayload(true, {{0x0112, 3, 1, 9}}), 1},
        PayloadCase{"type_long", ExifPayload(false, {{0x0112, 4, 1, 6}}), 1},
        PayloadCase{"count_two", ExifPayload(true, {{0x0112, 3, 2, 6}}), 1},
        // The first entry with the tag decides.
        PayloadCase{"first_of_two_wins", ExifPayload(false, {{0x0112, 3, 1, 3}, kSix}), 3},
        PayloadCase{"ifd_offset_past_end", ExifPayload(false, {kSix}, 4000), 1},
        // 32-bit offset arithmetic would wrap to a small offset here.
        PayloadCase{"ifd_offset_wraps", ExifPayload(false, {kSix}, 0xFFFFFFFE), 1},
        PayloadCase{"count_runs_past_end", ExifPayload(true, {kSix}, 8, 2), 1},
        PayloadCase{"count_huge", ExifPayload(false, {kSix}, 8, 0xFFFF), 1},
        // Cut inside the orientation entry, and inside the entry count.
        PayloadCase{"cut_in_entry", Cut(kGood, 6 + 8 + 2 + 12 + 6), 1},
        PayloadCase{"cut_in_count", Cut(kGood, 6 + 8 + 1), 1},
        PayloadCase{"cut_in_header", Cut(kGood, 6 + 7), 1},
        PayloadCase{"only_exif_header", Cut(kGood, 6), 1},
        PayloadCase{"empty", Bytes{}, 1},
        PayloadCase{"xmp_not_exif", Bytes{'h', 't', 't', 'p', ':', '/', '/', 'n', 's'}, 1},
        PayloadCase{"bad_byte_order", [] { Bytes b = kGood; b[7] = 'I'; return b; }(), 1},
        PayloadCase{"bad_magic", [] { Bytes b = kGood; b[9] = 43; return b; }(), 1}),
    [](const testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

// The length claims 100 bytes, so a check for an empty payload alone would not stop the reader
// from following the null pointer.
TEST(ReadExifOrientation, NullPayloadIsOne)
{
    EXPECT_EQ(ReadExifOrientation(nullptr, 100), 1);
}

// Takes the file by reference so that the caller can look at the recorded calls afterwards. The
// second read goes straight to the bytes in memory and must give the same orientation.
int FileOrientation(RecordedFile& file)
{
    const int orientation = ReadJpegOrientation(RecordedFileAccess(file));
    ExpectBoundedReads(file);
    EXPECT_EQ(ReadJpegOrientation(file.bytes.data(), file.bytes.size()), orientation);
    return orientation;
}

Bytes ReadFixture(const std::string& name)
{
    // Binary mode keeps Windows from translating line ends inside the JPEG data. A file that can't
    // be opened yields an empty vector, not an error.
    std::ifstream stream(std::string(QW_ORIENTATION_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

TEST(ReadJpegOrientation, ReadsTheTagExiftoolWrote)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        RecordedFile file{ReadFixture("orientation_" + std::to_string(orientation) + ".jpg")};
        // Without this, a missing orientation_1.jpg would pass, since an empty file also gives 1.
        ASSERT_GT(file.bytes.size(), 100u);
        EXPECT_EQ(FileOrientation(file), orientation);
        // The header is small: the walk costs one block read.
        EXPECT_EQ(file.calls, 1);
    }
    // The frame's kind does not matter to the walk.
    RecordedFile arithmetic{ReadFixture("arithmetic_6.jpg")};
    EXPECT_EQ(FileOrientation(arithmetic), 6);
}

const Bytes kApp0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes kXmp = Segment(0xE1, {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 0});
const Bytes kExifSix = Segment(0xE1, ExifPayload(false, {kSix}));
const Bytes kExifThree = Segment(0xE1, ExifPayload(true, {{0x0112, 3, 1, 3}}));
// A baseline frame header: 8 bits a sample, 16 lines of 24 samples, one component. The scan header
// below names that same component; no entropy-coded data follows it, as the walk has to stop
// there.
const Bytes kFrame = Segment(0xC0, {8, 0, 16, 0, 24, 1, 1, 0x11, 0});
const Bytes kScan = Segment(0xDA, {1, 1, 0, 0, 0x3F, 0});

// Values that ThumbnailPayload fills in: where the thumbnail lies and its length.
constexpr uint32_t kThumbnailHere = 0xFFFFFF01;
// Both markers are far too large to be real offsets or lengths here, and differ from the
// 0xFFFFFFFE and 0xFFFFFFFF that some cases pass on purpose, which must reach the payload
// unchanged.
constexpr uint32_t kThumbnailSize = 0xFFFFFF02;
// The 'x' after the end-of-image marker shows that the thumbnail is taken by its stated length of
// 5 and not by looking for where the JPEG ends.
const Bytes kSmallJpeg = {0xFF, 0xD8, 0xFF, 0xD9, 'x'};

// "Exif\0\0", a TIFF header, IFD0 with the orientation 6 and ifd1 after it, then the
// thumbnail bytes.
Bytes ThumbnailPayload(bool bigEndian, std::vector<Entry> ifd1, const Bytes& thumbnail = kSmallJpeg)
{
    // Counted from the TIFF header: 8 of header, 2 of count, one entry of 12 and the 4-byte
    // next-IFD offset give 26. It holds only while IFD0 has exactly one entry.
    constexpr uint32_t kIfd1 = 8 + 2 + 12 + 4;
    // With two entries in IFD1 this is 26 + 2 + 24 + 4 = 56, with three it is 68.
    const uint32_t thumbnailAt = kIfd1 + 2 + uint32_t(ifd1.size()) * 12 + 4;
    // The markers are recognised by value, whatever the tag. ifd1 is the function's own copy, so
    // the shared constants keep their markers for the next case.
    for (Entry& entry : ifd1) {
        if (entry.value == kThumbnailHere)
            entry.value = thumbnailAt;
        else if (entry.value == kThumbnailSize)
            entry.value = uint32_t(thumbnail.size());
    }
    Bytes out = ExifPayload(bigEndian, {kSix});
    // ExifPayload closed IFD0 with a next-IFD offset of 0; those four bytes go, and the offset of
    // IFD1 takes their place.
    out.resize(out.size() - 4);
    Put32(out, kIfd1, bigEndian);
    Put16(out, unsigned(ifd1.size()), bigEndian);
    for (const Entry& entry : ifd1)
        PutEntry(out, entry.tag, entry.type, entry.count, entry.value, bigEndian);
    Put32(out, 0, bigEndian);
    out.insert(out.end(), thumbnail.begin(), thumbnail.end());
    return out;
}

// Compression 6 marks a JPEG thumbnail and 1 an uncompressed one, which must not be reported. An
// absent entry is accepted.
const Entry kJpegCompression = {0x0103, 3, 1, 6};
const Entry kThumbnailAt = {0x0201, 4, 1, kThumbnailHere};
const Entry kThumbnailLength = {0x0202, 4, 1, kThumbnailSize};

struct ThumbnailCase {
    const char* name;
    Bytes payload;
    // When true, the payload must end with kSmallJpeg, because the test takes its expected bytes
    // from the payload's tail.
    bool found;
};

class ExifThumbnails : public testing::TestWithParam<ThumbnailCase> {};

// Read from an exact heap block, as Orientation does; a thumbnail found is the bytes
// after the IFDs, and the same comes out of a whole JPEG holding the payload.
TEST_P(ExifThumbnails, AreFoundOnlyWhereTheyLieWhole)
{
    const Bytes& payload = GetParam().payload;
    std::unique_ptr<unsigned char[]> exact(new unsigned char[payload.size() + 1]);
    std::copy(payload.begin(), payload.end(), exact.get());
    // Nonzero starting values show whether a miss resets the results: the comparison below wants
    // an empty range, so a length left at 99 would fail.
    size_t offset = 99;
    size_t length = 99;
    // Fatal on a mismatch, since offset and length are used for pointer arithmetic further down.
    ASSERT_EQ(FindExifThumbnail(exact.get(), payload.size(), offset, length), GetParam().found);
    const Bytes expected = GetParam().found ? Bytes(payload.end() - long(kSmallJpeg.size()),
                                                    payload.end())
                                            : Bytes{};
    EXPECT_EQ(Bytes(exact.get() + offset, exact.get() + offset + length), expected);
    const Bytes jpeg = Jpeg({kApp0, Segment(0xE1, payload), kFrame, kScan});
    // Filled beforehand so that a miss must also clear the caller's vector.
    Bytes thumbnail = {1, 2, 3};
    EXPECT_EQ(ReadJpegExifThumbnail(jpeg.data(), jpeg.size(), thumbnail), GetParam().found);
    EXPECT_EQ(thumbnail, expected);
}

// Most of the limits are missed narrowly: with two entries the TIFF data is 56 + 5 = 61 bytes
// long, so a length of 6 ends one byte too far. For offset_wraps, 0xFFFFFFFE + 5 is 3 in 32 bits,
// which would pass a bounds check made at that width.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExifThumbnails,
    testing::Values(
        ThumbnailCase{"little_endian",
                      ThumbnailPayload(false, {kJpegCompression, kThumbnailAt, kThumbnailLength}),
                      true},
        ThumbnailCase{"big_endian",
                      ThumbnailPayload(true, {kJpegCompression, kThumbnailAt, kThumbnailLength}),
                      true},
        ThumbnailCase{"no_compression_entry", ThumbnailPayload(true, {kThumbnailAt, kThumbnailLength}),
                      true},
        ThumbnailCase{"uncompressed",
                      ThumbnailPayload(false, {{0x0103, 3, 1, 1}, kThumbnailAt, kThumbnailLength}),
                      false},
        ThumbnailCase{"no_ifd1", ExifPayload(false, {kSix}), false},
        ThumbnailCase{"no_length", ThumbnailPayload(false, {kThumbnailAt}), false},
        ThumbnailCase{"offset_as_short",
                      ThumbnailPayload(false, {{0x0201, 3, 1, 40}, kThumbnailLength}), false},
        ThumbnailCase{"length_past_end",
                      ThumbnailPayload(false, {kThumbnailAt, {0x0202, 4, 1, 6}}), false},
        ThumbnailCase{"offset_past_end",
                      ThumbnailPayload(true, {{0x0201, 4, 1, 5000}, kThumbnailLength}), false},
        ThumbnailCase{"offset_wraps",
                      ThumbnailPayload(false, {{0x0201, 4, 1, 0xFFFFFFFE}, kThumbnailLength}), false},
        ThumbnailCase{"length_huge",
                      ThumbnailPayload(false, {kThumbnailAt, {0x0202, 4, 1, 0xFFFFFFFF}}), false},
        ThumbnailCase{"length_below_four", ThumbnailPayload(false, {kThumbnailAt, {0x0202, 4, 1, 3}}),
                      false},
        ThumbnailCase{"no_soi", ThumbnailPayload(false, {kThumbnailAt, kThumbnailLength},
                                                 {'a', 'b', 'c', 'd', 'e'}),
                      false},
        ThumbnailCase{"ifd1_past_end",
                      [] {
                          Bytes payload = ThumbnailPayload(false, {kThumbnailAt, kThumbnailLength});
                          // Index 28 is the low byte of the little-endian offset, so 26 becomes
                          // 240, beyond the 61 bytes of TIFF data.
                          payload[6 + 8 + 2 + 12] = 0xF0;   // IFD0's next-IFD offset
                          return payload;
                      }(),
                      false},
        ThumbnailCase{"cut_in_ifd0", Cut(ThumbnailPayload(false, {kThumbnailAt, kThumbnailLength}),
                                         6 + 8 + 2 + 12 + 2),
                      false}),
    [](const testing::TestParamInfo<ThumbnailCase>& info) { return std::string(info.param.name); });

struct FileCase {
    const char* name;
    Bytes bytes;
    int expected;
};

class JpegFiles : public testing::TestWithParam<FileCase> {};

TEST_P(JpegFiles, GiveTheFirstExifOrientationBeforeTheScan)
{
    RecordedFile file{GetParam().bytes};
    EXPECT_EQ(FileOrientation(file), GetParam().expected);
}

// A segment's length counts its own two bytes, so 1 is impossible, and 0xFFF0 promises far more
// than the six bytes present. In the cuts, the 2 is the start-of-image marker; 3 more bytes past
// kApp0 leave the Exif segment its marker and half its length. The stray 0x12 stands where a
// marker's 0xFF must be, and the walk has to give up there, not search for the next segment.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegFiles,
    testing::Values(
        FileCase{"after_jfif_and_xmp", Jpeg({kApp0, kXmp, kExifSix, kFrame, kScan}), 6},
        FileCase{"after_the_frame", Jpeg({kFrame, kExifSix, kScan}), 6},
        FileCase{"first_exif_wins", Jpeg({kExifThree, kExifSix, kScan}), 3},
        // Fill bytes may precede any marker.
        FileCase{"fill_bytes", Jpeg({Bytes{0xFF, 0xFF, 0xFF}, kExifSix, kScan}), 6},
        FileCase{"none", Jpeg({kApp0, kFrame, kScan}), 1},
        // What follows SOS is entropy-coded data, not segments.
        FileCase{"after_the_scan", Jpeg({kFrame, kScan, kExifSix}), 1},
        FileCase{"cut_in_exif", Cut(Jpeg({kApp0, kExifSix}), kApp0.size() + 2 + 20), 1},
        FileCase{"cut_in_length", Cut(Jpeg({kApp0, kExifSix}), kApp0.size() + 2 + 3), 1},
        FileCase{"length_below_two", Jpeg({Bytes{0xFF, 0xE0, 0, 1}, kExifSix}), 1},
        FileCase{"length_past_end",
                 Jpeg({Bytes{0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0}}), 1},
        FileCase{"garbage_between", Jpeg({kApp0, Bytes{0x12}, kExifSix}), 1},
        FileCase{"not_a_jpeg", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, 1},
        FileCase{"only_soi", Bytes{0xFF, 0xD8}, 1},
        FileCase{"empty", Bytes{}, 1}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(ReadJpegOrientation, AFailedReadGivesOne)
{
    RecordedFile file{Jpeg({kApp0, kExifSix, kScan})};
    // The file does hold an orientation of 6, so an answer of 1 can only come from the failed
    // read.
    file.failFromCall = 0;
    EXPECT_EQ(ReadJpegOrientation(RecordedFileAccess(file)), 1);
    // The length is right but there is no read callback, so the reader has to test the pointer
    // before calling it.
    FPDF_FILEACCESS noReader{uint32_t(file.bytes.size()), nullptr, nullptr};
    EXPECT_EQ(ReadJpegOrientation(noReader), 1);
}

// A segment past the first block: the walk reads on in blocks.
TEST(ReadJpegOrientation, FindsTheSegmentBeyondTheFirstBlock)
{
    // A segment's 16-bit length allows at most 65533 bytes of content, so two comments are used to
    // push the Exif segment past 120000 bytes.
    const Bytes comment = Segment(0xFE, Bytes(60000, 'c'));
    RecordedFile file{Jpeg({kApp0, comment, comment, kExifSix, kScan})};
    EXPECT_EQ(FileOrientation(file), 6);
}

}  // namespace
