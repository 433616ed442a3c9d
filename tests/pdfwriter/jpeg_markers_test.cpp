// The marker walk that the JPEG and EXIF readers share, over crafted marker runs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pdfwriter/jpeg_markers.h"
#include "tests/pdfwriter/jpeg_bytes.h"
#include "tests/pdfwriter/recorded_file.h"

namespace {

using Visit = std::pair<unsigned, unsigned>;   // marker, length field

struct WalkCase {
    const char* name;
    Bytes bytes;
    std::vector<Visit> visits;
    JpegWalkEnd end;
};

const Bytes kApp0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes kComment = Segment(0xFE, {'h', 'i'});
const Bytes kSos = {0xFF, 0xDA};

class JpegWalks : public testing::TestWithParam<WalkCase> {};

// Each case that reaches the scan ends with the SOS marker, so that the walk ends at
// the end of the bytes.
TEST_P(JpegWalks, VisitEachMarkerUpToTheScan)
{
    for (const bool keepAll : {true, false}) {
        RecordedFile file{GetParam().bytes};
        const FPDF_FILEACCESS access = RecordedFileAccess(file);
        std::vector<unsigned char> bytes;
        JpegSource source{access, bytes, keepAll};
        std::vector<Visit> visits;
        const JpegWalkResult result = WalkJpegHeader(source, [&](const JpegSegment& segment) {
            visits.emplace_back(segment.marker, segment.length);
            return true;
        });
        EXPECT_EQ(visits, GetParam().visits);
        EXPECT_EQ(result.end, GetParam().end);
        if (result.end == JpegWalkEnd::scan) {
            EXPECT_EQ(result.position, file.bytes.size());
        }
        ExpectBoundedReads(file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegWalks,
    testing::Values(
        // Fill bytes before a marker; TEM and RSTn carry no length.
        WalkCase{"in_order", Jpeg({kApp0, {0xFF, 0xFF, 0xFF, 0x01}, {0xFF, 0xD3}, kComment, kSos}),
                 {{0xE0, 16}, {0x01, 0}, {0xD3, 0}, {0xFE, 4}}, JpegWalkEnd::scan},
        // Whether EOI ends anything is the visitor's to say.
        WalkCase{"eoi", Jpeg({{0xFF, 0xD9}, kComment, kSos}), {{0xD9, 0}, {0xFE, 4}},
                 JpegWalkEnd::scan},
        WalkCase{"stuffed_zero", Jpeg({kApp0, {0xFF, 0x00}, kComment}), {{0xE0, 16}},
                 JpegWalkEnd::broken},
        WalkCase{"length_below_two", Jpeg({{0xFF, 0xE0, 0, 1}, kComment}), {}, JpegWalkEnd::broken},
        WalkCase{"no_marker", Jpeg({kApp0, {0x12}, kComment}), {{0xE0, 16}}, JpegWalkEnd::broken},
        WalkCase{"cut_in_length", Jpeg({{0xFF, 0xE0, 0}}), {}, JpegWalkEnd::broken},
        WalkCase{"cut_in_fill_bytes", Jpeg({{0xFF, 0xFF}}), {}, JpegWalkEnd::broken},
        // The visitor sees a segment before it is known to be whole.
        WalkCase{"segment_past_end", Jpeg({{0xFF, 0xE0, 0, 64, 1, 2}}), {{0xE0, 64}},
                 JpegWalkEnd::broken},
        WalkCase{"fill_byte_before_soi", Bytes{0xFF, 0xFF, 0xD8, 0xFF, 0xDA}, {},
                 JpegWalkEnd::broken},
        WalkCase{"only_soi", Jpeg({}), {}, JpegWalkEnd::broken},
        WalkCase{"empty", Bytes{}, {}, JpegWalkEnd::broken}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(WalkJpegHeader, StopsWhereTheVisitorSays)
{
    RecordedFile file{Jpeg({kApp0, kComment, kApp0, kSos})};
    const FPDF_FILEACCESS access = RecordedFileAccess(file);
    std::vector<unsigned char> bytes;
    JpegSource source{access, bytes};
    int visits = 0;
    const JpegWalkResult result = WalkJpegHeader(source, [&](const JpegSegment& segment) {
        ++visits;
        return segment.marker != 0xFE;
    });
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(result.end, JpegWalkEnd::stopped);
    EXPECT_EQ(result.position, 2 + kApp0.size() + 2);   // the comment's length field
}

// Without keepAll the walk holds about a block, and reads none of a segment it steps
// over; with it, every byte up to the scan stays.
TEST(WalkJpegHeader, StepsOverLongSegmentsUnread)
{
    const Bytes comment = Segment(0xFE, Bytes(65000, 'c'));
    for (const bool keepAll : {true, false}) {
        RecordedFile file{Jpeg({comment, comment, comment, comment, kSos})};
        const FPDF_FILEACCESS access = RecordedFileAccess(file);
        std::vector<unsigned char> bytes;
        JpegSource source{access, bytes, keepAll};
        EXPECT_EQ(WalkJpegHeader(source, [](const JpegSegment&) { return true; }).end,
                  JpegWalkEnd::scan);
        ExpectBoundedReads(file);
        if (keepAll) {
            EXPECT_GE(bytes.size(), file.bytes.size());
        } else {
            EXPECT_LE(bytes.capacity(), 2u * 64 * 1024);
            // The first block, then one at the second comment's end and one at the
            // fourth's: each holds the start of the comment after the next.
            EXPECT_EQ(file.calls, 3);
        }
    }
}

TEST(FillJpegSource, FailsPastTheFileAndAfterAFailedRead)
{
    RecordedFile file{Bytes(100000, 0)};
    const FPDF_FILEACCESS access = RecordedFileAccess(file);
    std::vector<unsigned char> bytes;
    JpegSource source{access, bytes, false};
    EXPECT_FALSE(FillJpegSource(source, 0, 100001));
    EXPECT_EQ(file.calls, 0);
    EXPECT_TRUE(FillJpegSource(source, 90000, 100000));
    EXPECT_FALSE(FillJpegSource(source, 10, 20));   // dropped already
    ExpectBoundedReads(file);

    RecordedFile second{Bytes(100000, 0), 1};
    const FPDF_FILEACCESS secondAccess = RecordedFileAccess(second);
    std::vector<unsigned char> secondBytes;
    JpegSource failing{secondAccess, secondBytes, false};
    EXPECT_TRUE(FillJpegSource(failing, 0, 10));
    EXPECT_FALSE(FillJpegSource(failing, 0, 70000));
    EXPECT_TRUE(failing.readFailed);
    EXPECT_FALSE(FillJpegSource(failing, 0, 10));
}

// Where ScanJpegEntropyData from the start of file stops and the data bytes it counts;
// (0, 0) when it fails.
std::pair<uint64_t, uint64_t> ScanFromTheStart(RecordedFile& file)
{
    const FPDF_FILEACCESS access = RecordedFileAccess(file);
    std::vector<unsigned char> held;
    JpegSource source{access, held, false};
    uint64_t position = 0;
    uint64_t dataBytes = 0;
    if (!ScanJpegEntropyData(source, position, dataBytes))
        return {0, 0};
    return {position, dataBytes};
}

// The search for the marker byte looks at eight bytes at a time: a marker at any place
// in a word, after data bytes next to 0xFF in value or sign, ends the data exactly
// there, a stuffed 0xFF counts as a data byte, and a run across a block boundary goes on.
TEST(ScanJpegEntropyData, StopsAtTheMarkerWhereverItLies)
{
    for (const unsigned char data : {0x00, 0x7F, 0x80, 0xFE}) {
        for (size_t markerAt = 0; markerAt < 40; ++markerAt) {
            SCOPED_TRACE(testing::Message() << "data " << int(data) << ", marker at " << markerAt);
            Bytes bytes(markerAt, data);
            uint64_t expectedData = markerAt;
            if (markerAt >= 6) {   // a stuffed 0xFF and a restart marker before the end
                bytes[2] = 0xFF, bytes[3] = 0x00, bytes[4] = 0xFF, bytes[5] = 0xD3;
                expectedData -= 3;
            }
            bytes.insert(bytes.end(), {0xFF, 0xD9});
            RecordedFile file{bytes};
            EXPECT_EQ(ScanFromTheStart(file), std::make_pair(uint64_t(markerAt), expectedData));
        }
    }
    Bytes crossing(64 * 1024 + 11, 0x12);
    crossing.insert(crossing.end(), {0xFF, 0xD9});
    RecordedFile file{crossing};
    const uint64_t run = 64 * 1024 + 11;
    EXPECT_EQ(ScanFromTheStart(file), std::make_pair(run, run));
    ExpectBoundedReads(file);
}

}  // namespace
