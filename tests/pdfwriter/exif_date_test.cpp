// The DateTimeOriginal reader on crafted APP1 payloads and on JPEG files tagged by
// exiftool (fixtures/date/make_fixtures.sh).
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

// Where a payload's parts go and what they say; the defaults make a sound one.
struct DateLayout {
    bool bigEndian = false;
    unsigned pointerTag = 0x8769;
    unsigned pointerType = 4;          // LONG
    uint32_t pointerCount = 1;
    uint32_t exifIfd = 38;             // right after IFD0
    unsigned dateTag = 0x9003;
    unsigned dateType = 2;             // ASCII
    uint32_t dateCount = 20;
    uint32_t textOffset = 68;          // right after the Exif IFD
    std::string text = "2023:07:04 15:30:12";   // a NUL follows
};

// "Exif\0\0", the TIFF header, IFD0 with an orientation of 6 and the Exif IFD's
// pointer, the Exif IFD with an ISO speed and the date entry, the date text.
Bytes DatePayload(const DateLayout& layout)
{
    const bool bigEndian = layout.bigEndian;
    Bytes tiff = {static_cast<unsigned char>(bigEndian ? 'M' : 'I'),
                  static_cast<unsigned char>(bigEndian ? 'M' : 'I')};
    Put16(tiff, 42, bigEndian);
    Put32(tiff, 8, bigEndian);
    Put16(tiff, 2, bigEndian);
    PutEntry(tiff, 0x0112, 3, 1, 6, bigEndian);
    PutEntry(tiff, layout.pointerTag, layout.pointerType, layout.pointerCount, layout.exifIfd,
             bigEndian);
    Put32(tiff, 0, bigEndian);
    Put16(tiff, 2, bigEndian);
    PutEntry(tiff, 0x8827, 3, 1, 100, bigEndian);
    PutEntry(tiff, layout.dateTag, layout.dateType, layout.dateCount, layout.textOffset,
             bigEndian);
    Put32(tiff, 0, bigEndian);
    tiff.insert(tiff.end(), layout.text.begin(), layout.text.end());
    tiff.push_back(0);
    // Made whole at once: growing a six-byte vector trips a false bounds warning of GCC 12.
    static const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0};
    Bytes payload(exif, exif + sizeof exif);
    payload.reserve(sizeof exif + tiff.size());
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return payload;
}

template <typename Edit>
Bytes Edited(const Edit& edit)
{
    DateLayout layout;
    edit(layout);
    return DatePayload(layout);
}

Bytes WithText(const char* text)
{
    return Edited([text](DateLayout& layout) { layout.text = text; });
}

// Read from a heap block of exactly the payload's size, so that AddressSanitizer sees
// any byte read past its end; 0 for no date.
uint64_t DateOf(const Bytes& payload)
{
    std::unique_ptr<unsigned char[]> exact(new unsigned char[std::max<size_t>(payload.size(), 1)]);
    std::copy(payload.begin(), payload.end(), exact.get());
    uint64_t dateTime = 99;
    const bool found = ReadExifDateTimeOriginal(exact.get(), payload.size(), dateTime);
    EXPECT_EQ(found, dateTime != 0);
    return dateTime;
}

TEST(ReadExifDateTimeOriginal, ReadsBothByteOrdersBesideTheOrientation)
{
    for (const bool bigEndian : {false, true}) {
        const Bytes payload = Edited([bigEndian](DateLayout& layout) {
            layout.bigEndian = bigEndian;
        });
        EXPECT_EQ(DateOf(payload), 20230704153012u) << bigEndian;
        EXPECT_EQ(ReadExifOrientation(payload.data(), payload.size()), 6);
    }
}

struct PayloadCase {
    const char* name;
    Bytes payload;
    uint64_t expected;   // 0: none
};

class DatePayloads : public testing::TestWithParam<PayloadCase> {};

TEST_P(DatePayloads, GiveTheDateOrNone)
{
    EXPECT_EQ(DateOf(GetParam().payload), GetParam().expected);
}

const Bytes kGood = DatePayload(DateLayout{});

INSTANTIATE_TEST_SUITE_P(
    Cases, DatePayloads,
    testing::Values(
        PayloadCase{"good", kGood, 20230704153012u},
        PayloadCase{"ifd_pointer_type", Edited([](DateLayout& l) { l.pointerType = 13; }),
                    20230704153012u},
        PayloadCase{"leap_day", WithText("2024:02:29 00:00:00"), 20240229000000u},
        PayloadCase{"leap_day_of_2000", WithText("2000:02:29 12:00:00"), 20000229120000u},
        PayloadCase{"last_second", WithText("9999:12:31 23:59:59"), 99991231235959u},
        PayloadCase{"first_day", WithText("0001:01:01 00:00:00"), 10101000000u},
        PayloadCase{"leap_day_of_common_year", WithText("2023:02:29 00:00:00"), 0},
        PayloadCase{"leap_day_of_1900", WithText("1900:02:29 00:00:00"), 0},
        PayloadCase{"year_zero", WithText("0000:01:01 00:00:00"), 0},
        // What a camera without a clock writes.
        PayloadCase{"zeros", WithText("0000:00:00 00:00:00"), 0},
        PayloadCase{"blank", WithText("    :  :     :  :  "), 0},
        PayloadCase{"month_13", WithText("2023:13:01 00:00:00"), 0},
        PayloadCase{"day_zero", WithText("2023:07:00 00:00:00"), 0},
        PayloadCase{"april_31", WithText("2023:04:31 00:00:00"), 0},
        PayloadCase{"january_32", WithText("2023:01:32 00:00:00"), 0},
        PayloadCase{"hour_24", WithText("2023:07:04 24:00:00"), 0},
        PayloadCase{"minute_60", WithText("2023:07:04 15:60:00"), 0},
        PayloadCase{"second_60", WithText("2023:07:04 15:30:60"), 0},
        PayloadCase{"letter", WithText("2023:07:04 15:3a:12"), 0},
        PayloadCase{"dashes", WithText("2023-07-04 15:30:12"), 0},
        PayloadCase{"iso_t", WithText("2023:07:04T15:30:12"), 0},
        // Count 20 with the 20th character no NUL, counts 19 and 21.
        PayloadCase{"no_nul", WithText("2023:07:04 15:30:12Z"), 0},
        PayloadCase{"count_19", Edited([](DateLayout& l) { l.dateCount = 19; }), 0},
        PayloadCase{"count_21", Edited([](DateLayout& l) { l.dateCount = 21; }), 0},
        PayloadCase{"type_undefined", Edited([](DateLayout& l) { l.dateType = 7; }), 0},
        // DateTimeDigitized, or no pointer to the Exif IFD at all.
        PayloadCase{"other_date_tag", Edited([](DateLayout& l) { l.dateTag = 0x9004; }), 0},
        PayloadCase{"no_exif_ifd", Edited([](DateLayout& l) { l.pointerTag = 0x8825; }), 0},
        PayloadCase{"pointer_short", Edited([](DateLayout& l) { l.pointerType = 3; }), 0},
        PayloadCase{"pointer_count_2", Edited([](DateLayout& l) { l.pointerCount = 2; }), 0},
        // The pointer leads to IFD0 itself, which holds no date.
        PayloadCase{"pointer_to_ifd0", Edited([](DateLayout& l) { l.exifIfd = 8; }), 0},
        PayloadCase{"exif_ifd_past_end", Edited([](DateLayout& l) { l.exifIfd = 4000; }), 0},
        // 32-bit offset arithmetic would wrap to a small offset here.
        PayloadCase{"exif_ifd_wraps", Edited([](DateLayout& l) { l.exifIfd = 0xFFFFFFFE; }), 0},
        PayloadCase{"text_past_end", Edited([](DateLayout& l) { l.textOffset = 69; }), 0},
        PayloadCase{"text_wraps", Edited([](DateLayout& l) { l.textOffset = 0xFFFFFFF8; }), 0},
        // The text read from inside the IFD: bytes, not a date.
        PayloadCase{"text_offset_into_ifd", Edited([](DateLayout& l) { l.textOffset = 40; }), 0},
        PayloadCase{"cut_in_text", Cut(kGood, kGood.size() - 1), 0},
        PayloadCase{"cut_in_exif_ifd", Cut(kGood, 6 + 38 + 20), 0},
        PayloadCase{"cut_in_ifd0", Cut(kGood, 6 + 8 + 10), 0},
        PayloadCase{"only_exif_header", Cut(kGood, 6), 0},
        PayloadCase{"empty", Bytes{}, 0},
        PayloadCase{"xmp_not_exif", Bytes{'h', 't', 't', 'p', ':', '/', '/', 'n', 's'}, 0}),
    [](const testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

TEST(ReadExifDateTimeOriginal, NullPayloadHasNone)
{
    uint64_t dateTime = 99;
    EXPECT_FALSE(ReadExifDateTimeOriginal(nullptr, 100, dateTime));
    EXPECT_EQ(dateTime, 0u);
}

// Through a file access, bounded, and from memory: the same answer, 0 for none.
uint64_t FileDate(const Bytes& bytes)
{
    RecordedFile file{bytes};
    uint64_t dateTime = 99;
    const bool found = ReadJpegDateTimeOriginal(RecordedFileAccess(file), dateTime);
    EXPECT_EQ(found, dateTime != 0);
    ExpectBoundedReads(file);
    uint64_t fromMemory = 99;
    EXPECT_EQ(ReadJpegDateTimeOriginal(bytes.data(), bytes.size(), fromMemory), found);
    EXPECT_EQ(fromMemory, dateTime);
    return dateTime;
}

Bytes ReadFixture(const std::string& name)
{
    std::ifstream stream(std::string(QW_DATE_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

TEST(ReadJpegDateTimeOriginal, ReadsTheDateExiftoolWrote)
{
    const Bytes intel = ReadFixture("date_intel.jpg");
    const Bytes motorola = ReadFixture("date_motorola.jpg");
    const Bytes other = ReadFixture("other_dates.jpg");
    ASSERT_GT(other.size(), 300u);
    EXPECT_EQ(FileDate(intel), 20230704153012u);
    EXPECT_EQ(FileDate(motorola), 19991231235959u);
    EXPECT_EQ(ReadJpegOrientation(motorola.data(), motorola.size()), 6);
    EXPECT_EQ(FileDate(other), 0u);
}

const Bytes kApp0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes kXmp = Segment(0xE1, {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 0});
const Bytes kExif = Segment(0xE1, kGood);
const Bytes kExifWithoutDate = Segment(0xE1, Edited([](DateLayout& l) { l.dateTag = 0x9004; }));
const Bytes kScan = Segment(0xDA, {1, 1, 0, 0, 0x3F, 0});

struct FileCase {
    const char* name;
    Bytes bytes;
    uint64_t expected;
};

class DateFiles : public testing::TestWithParam<FileCase> {};

TEST_P(DateFiles, GiveTheFirstExifDateBeforeTheScan)
{
    EXPECT_EQ(FileDate(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateFiles,
    testing::Values(
        FileCase{"after_jfif_and_xmp", Jpeg({kApp0, kXmp, kExif, kScan}), 20230704153012u},
        // The first Exif segment decides, as it does for the orientation.
        FileCase{"first_exif_has_none", Jpeg({kExifWithoutDate, kExif, kScan}), 0},
        FileCase{"after_the_scan", Jpeg({kApp0, kScan, kExif}), 0},
        FileCase{"cut_in_exif", Cut(Jpeg({kApp0, kExif}), 2 + kApp0.size() + kExif.size() - 1), 0},
        FileCase{"not_a_jpeg", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, 0},
        FileCase{"empty", Bytes{}, 0}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(ReadJpegDateTimeOriginal, AFailedReadGivesNone)
{
    RecordedFile file{Jpeg({kApp0, kExif, kScan}), 0};
    uint64_t dateTime = 99;
    EXPECT_FALSE(ReadJpegDateTimeOriginal(RecordedFileAccess(file), dateTime));
    EXPECT_EQ(dateTime, 0u);
    FPDF_FILEACCESS noReader{uint32_t(file.bytes.size()), nullptr, nullptr};
    EXPECT_FALSE(ReadJpegDateTimeOriginal(noReader, dateTime));
    EXPECT_FALSE(ReadJpegDateTimeOriginal(nullptr, 10, dateTime));
}

}  // namespace
