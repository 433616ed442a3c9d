// The whole-file JPEG walk: real files from cjpeg and jpegtran (fixtures/whole and
// the writer's fixtures), cut, extended and forged, and crafted files whose scans
// hold just enough data, or a byte too little.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdfwriter/jpeg_reader.h"
#include "tests/pdfwriter/jpeg_bytes.h"
#include "tests/pdfwriter/recorded_file.h"

namespace {

Bytes ReadFixture(const std::string& name)
{
    std::ifstream stream(std::string(QW_WRITER_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The walk's answer, checked for reads outside the file, backwards or in blocks over
// 64 KiB; jpegLength 0 for a refused file.
uint32_t WholeLength(const Bytes& bytes, JpegInfo* info = nullptr)
{
    RecordedFile file{bytes};
    JpegInfo walked;
    uint32_t jpegLength = 12345;
    const bool whole = WalkWholeJpeg(RecordedFileAccess(file), walked, jpegLength);
    ExpectBoundedReads(file);
    EXPECT_EQ(whole, jpegLength != 0);
    if (info != nullptr)
        *info = walked;
    return jpegLength;
}

const char* const kSoundFiles[] = {
    "whole/baseline.jpg", "whole/progressive.jpg", "whole/restart.jpg",
    "whole/subsampled_420.jpg", "rgb_baseline.jpg", "rgb_progressive.jpg", "grey.jpg",
    "cmyk_adobe.jpg",
};

class SoundFiles : public testing::TestWithParam<const char*> {};

// Admitted whole with the header walk's info; cut anywhere, refused.
TEST_P(SoundFiles, AreAdmittedWholeAndRefusedCut)
{
    const Bytes jpeg = ReadFixture(GetParam());
    ASSERT_GT(jpeg.size(), 200u);
    JpegInfo info;
    EXPECT_EQ(WholeLength(jpeg, &info), jpeg.size());
    RecordedFile file{jpeg};
    std::vector<unsigned char> header;
    JpegInfo headerInfo;
    ASSERT_TRUE(ReadJpegHeader(RecordedFileAccess(file), header, headerInfo));
    EXPECT_EQ(info.width, headerInfo.width);
    EXPECT_EQ(info.height, headerInfo.height);
    EXPECT_EQ(info.components, headerInfo.components);
    EXPECT_EQ(info.adobe, headerInfo.adobe);
    EXPECT_EQ(info.headerLength, headerInfo.headerLength);
    for (const int percent : {10, 50, 90}) {
        EXPECT_EQ(WholeLength(Cut(jpeg, jpeg.size() * percent / 100)), 0u) << percent << " %";
    }
    EXPECT_EQ(WholeLength(Cut(jpeg, jpeg.size() - 1)), 0u) << "half an EOI";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SoundFiles, testing::ValuesIn(kSoundFiles));

// The bytes after EOI are no part of the JPEG, whatever they hold.
TEST(WalkWholeJpeg, StopsAtTheFirstEoi)
{
    const Bytes jpeg = ReadFixture("whole/baseline.jpg");
    Bytes video = jpeg;
    const Bytes box = {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'm', 'p', '4', '2'};
    video.insert(video.end(), box.begin(), box.end());
    video.insert(video.end(), 100000, 0xFF);
    video.insert(video.end(), jpeg.begin(), jpeg.end());   // a second picture, too
    EXPECT_EQ(WholeLength(video), jpeg.size());
    Bytes padded = jpeg;
    padded.insert(padded.end(), 4096, 0);
    EXPECT_EQ(WholeLength(padded), jpeg.size());
}

TEST(WalkWholeJpeg, RefusesForgedAndForeignFiles)
{
    const Bytes jpeg = ReadFixture("whole/baseline.jpg");
    // No EOI, and bytes that are no marker after the data.
    Bytes garbage = Cut(jpeg, jpeg.size() - 2);
    for (int index = 0; index < 5000; ++index)
        garbage.push_back(static_cast<unsigned char>(index * 7 % 0xFF));
    EXPECT_EQ(WholeLength(garbage), 0u);
    // A frame of 65535 x 65535 pixels over the 3 KB of data of 96 x 64.
    Bytes huge = jpeg;
    size_t frame = 2;
    while (!(huge[frame] == 0xFF && huge[frame + 1] == 0xC0))
        ++frame;
    for (const size_t field : {frame + 5, frame + 6, frame + 7, frame + 8})
        huge[field] = 0xFF;
    EXPECT_EQ(WholeLength(huge), 0u);
    EXPECT_EQ(WholeLength(ReadFixture("arithmetic.jpg")), 0u);
    EXPECT_EQ(WholeLength(Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}), 0u);
    EXPECT_EQ(WholeLength(Bytes{}), 0u);
}

// A baseline frame of width x height whose components have the given sampling
// factors (0xHV each).
Bytes Frame(unsigned width, unsigned height, const Bytes& factors)
{
    Bytes payload = {8};
    Put16(payload, height, true);
    Put16(payload, width, true);
    payload.push_back(static_cast<unsigned char>(factors.size()));
    for (size_t index = 0; index < factors.size(); ++index)
        payload.insert(payload.end(), {static_cast<unsigned char>(index + 1), factors[index], 0});
    return Segment(0xC0, payload);
}

// A scan header for every component of a frame of componentCount, then data.
Bytes Scan(unsigned componentCount, const Bytes& data)
{
    Bytes payload = {static_cast<unsigned char>(componentCount)};
    for (unsigned index = 1; index <= componentCount; ++index)
        payload.insert(payload.end(), {static_cast<unsigned char>(index), 0});
    payload.insert(payload.end(), {0, 63, 0});
    Bytes scan = Segment(0xDA, payload);
    scan.insert(scan.end(), data.begin(), data.end());
    return scan;
}

const Bytes kEoi = {0xFF, 0xD9};
// 72 x 8 grey: 9 blocks, so 2 data bytes and no fewer.
const Bytes kNine = Frame(72, 8, {0x11});
// 17 x 17 at 4:2:0: 3 x 3 luma blocks and 2 x 2 of each chroma (9 x 9 samples), 17
// blocks in all; a count that drops the partial chroma samples makes it 11.
const Bytes k420 = Frame(17, 17, {0x22, 0x11, 0x11});
const Bytes kTables = Jpeg({Segment(0xC4, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                            Segment(0xDB, Bytes(65, 1)), Segment(0xDC, {0, 8}),
                            Segment(0xDD, {0, 4}), Segment(0xFE, {'c'}), Segment(0xE2, {'i'})});
const Bytes kBetweenScans(kTables.begin() + 2, kTables.end());

struct CraftedCase {
    const char* name;
    Bytes bytes;
    bool whole;
};

class CraftedFiles : public testing::TestWithParam<CraftedCase> {};

TEST_P(CraftedFiles, AreAdmittedOnlyWithABitForEachBlock)
{
    const Bytes& bytes = GetParam().bytes;
    EXPECT_EQ(WholeLength(bytes), GetParam().whole ? bytes.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedFiles,
    testing::Values(
        CraftedCase{"nine_blocks_two_bytes", Jpeg({kNine, Scan(1, {1, 2}), kEoi}), true},
        CraftedCase{"nine_blocks_one_byte", Jpeg({kNine, Scan(1, {1}), kEoi}), false},
        CraftedCase{"no_data", Jpeg({kNine, Scan(1, {}), kEoi}), false},
        // The zero after a data 0xFF, restart markers and fill bytes are no data.
        CraftedCase{"stuffed_ff", Jpeg({kNine, Scan(1, {0xFF, 0, 0xFF, 0}), kEoi}), true},
        CraftedCase{"stuffed_ff_short", Jpeg({kNine, Scan(1, {0xFF, 0}), kEoi}), false},
        CraftedCase{"restart", Jpeg({kNine, Scan(1, {1, 0xFF, 0xD0, 2}), kEoi}), true},
        CraftedCase{"restart_short", Jpeg({kNine, Scan(1, {1, 0xFF, 0xD0}), kEoi}), false},
        CraftedCase{"fill_before_stuffing", Jpeg({kNine, Scan(1, {0xFF, 0xFF, 0}), kEoi}), false},
        CraftedCase{"fill_before_eoi", Jpeg({kNine, Scan(1, {1, 2, 0xFF, 0xFF}), kEoi}), true},
        CraftedCase{"two_scans", Jpeg({kNine, Scan(1, {1}), Scan(1, {2}), kEoi}), true},
        CraftedCase{"420_three_bytes", Jpeg({k420, Scan(3, {1, 2, 3}), kEoi}), true},
        CraftedCase{"420_two_bytes", Jpeg({k420, Scan(3, {1, 2}), kEoi}), false},
        // Tables, DNL, the restart interval, COM, APPn, TEM and RSTn between scans.
        CraftedCase{"segments_between_scans",
                    Jpeg({kNine, Scan(1, {1}), kBetweenScans, {0xFF, 0x01, 0xFF, 0xD5},
                          Scan(1, {2}), kEoi}),
                    true},
        CraftedCase{"tables_before_eoi", Jpeg({kNine, Scan(1, {1, 2}), kBetweenScans, kEoi}), true},
        CraftedCase{"second_frame", Jpeg({kNine, Scan(1, {1}), kNine, Scan(1, {2}), kEoi}), false},
        CraftedCase{"second_soi", Jpeg({kNine, Scan(1, {1}), {0xFF, 0xD8}, Scan(1, {2}), kEoi}),
                    false},
        CraftedCase{"arithmetic_table", Jpeg({kNine, Scan(1, {1}), Segment(0xCC, {0, 0}),
                                              Scan(1, {2}), kEoi}),
                    false},
        CraftedCase{"reserved_marker", Jpeg({kNine, Scan(1, {1}), Segment(0xF0, {0}),
                                             Scan(1, {2}), kEoi}),
                    false},
        CraftedCase{"scan_of_five", Jpeg({kNine, Scan(5, {1, 2}), kEoi}), false},
        CraftedCase{"scan_length_wrong",
                    Jpeg({kNine, Segment(0xDA, {1, 1, 0, 0, 63, 0, 0}), Bytes{1, 2}, kEoi}), false},
        CraftedCase{"eoi_without_scan", Jpeg({kNine, kEoi}), false},
        CraftedCase{"scan_without_frame", Jpeg({Scan(1, {1, 2}), kEoi}), false},
        CraftedCase{"sampling_zero", Jpeg({Frame(72, 8, {0x10}), Scan(1, {1, 2}), kEoi}), false},
        CraftedCase{"sampling_five", Jpeg({Frame(72, 8, {0x51}), Scan(1, {1, 2}), kEoi}), false},
        CraftedCase{"ends_in_ff", Jpeg({kNine, Scan(1, {1, 2, 0xFF})}), false},
        CraftedCase{"ends_in_data", Jpeg({kNine, Scan(1, {1, 2})}), false}),
    [](const testing::TestParamInfo<CraftedCase>& info) { return std::string(info.param.name); });

// A 3 MB scan of noise, stuffed as an encoder stuffs it and with a restart marker
// every 4 KiB: each byte is read once, front to back, a block at a time.
Bytes LongScanJpeg()
{
    Bytes data;
    uint32_t noise = 1;
    while (data.size() < 3u * 1024 * 1024) {
        noise = noise * 1103515245u + 12345u;
        data.push_back(static_cast<unsigned char>(noise >> 24));
        if (data.back() == 0xFF)
            data.push_back(0);
        if (data.size() % 4096 == 0)
            data.insert(data.end(), {0xFF, static_cast<unsigned char>(0xD0 + data.size() / 4096 % 8)});
    }
    return Jpeg({Frame(4000, 3000, {0x22, 0x11, 0x11}), Scan(3, data), kEoi});
}

TEST(WalkWholeJpeg, ReadsALongFileOnceInBlocks)
{
    RecordedFile file{LongScanJpeg()};
    JpegInfo info;
    uint32_t jpegLength = 0;
    EXPECT_TRUE(WalkWholeJpeg(RecordedFileAccess(file), info, jpegLength));
    EXPECT_EQ(jpegLength, file.bytes.size());
    EXPECT_EQ(info.width, 4000);
    ExpectBoundedReads(file);
    EXPECT_EQ(size_t(file.calls), (file.bytes.size() + 65535) / 65536);

    // A read that fails on the way, or no reader at all.
    for (const int failing : {0, 1, 20, file.calls - 1}) {
        RecordedFile failingFile{file.bytes, failing};
        EXPECT_FALSE(WalkWholeJpeg(RecordedFileAccess(failingFile), info, jpegLength)) << failing;
        EXPECT_EQ(jpegLength, 0u);
        EXPECT_EQ(failingFile.calls, failing + 1);
    }
    FPDF_FILEACCESS noReader{uint32_t(file.bytes.size()), nullptr, nullptr};
    EXPECT_FALSE(WalkWholeJpeg(noReader, info, jpegLength));
}

}  // namespace
