// The one reader of TIFF directories on files made byte by byte: chains that link
// back, end past the file or at the page cap, in both byte orders, classic and
// BigTIFF, whole and cut short, read through a file access that notes any read
// outside the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pdfwriter/tiff_directories.h"
#include "tests/common/crafted_tiff.h"
#include "tests/pdfwriter/recorded_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

unsigned CountPages(const Bytes& bytes, bool* outOfBounds = nullptr)
{
    RecordedFile file{bytes};
    const unsigned pages = CountTiffPages(RecordedFileAccess(file));
    EXPECT_FALSE(file.outOfBounds);
    if (outOfBounds)
        *outOfBounds = file.outOfBounds;
    return pages;
}

struct ChainCase {
    size_t chain;
    bool bigEndian;
    bool bigTiff;
};

void PrintTo(const ChainCase& row, std::ostream* out)
{
    *out << CraftedChains()[row.chain].name << (row.bigEndian ? " MM" : " II")
         << (row.bigTiff ? " BigTIFF" : "");
}

std::vector<ChainCase> AllChains()
{
    std::vector<ChainCase> cases;
    for (size_t chain = 0; chain < CraftedChains().size(); ++chain) {
        for (bool bigEndian : {false, true}) {
            for (bool bigTiff : {false, true})
                cases.push_back({chain, bigEndian, bigTiff});
        }
    }
    return cases;
}

class Chains : public testing::TestWithParam<ChainCase> {};

// Each page once: the walk stops at the first link to a directory it met, or past the
// file, and page index i is the directory the chain reaches after i links.
TEST_P(Chains, GiveEachPageOnce)
{
    const ChainCase& row = GetParam();
    const Bytes bytes = MakeChainFile(row.chain, row.bigEndian, row.bigTiff);
    const unsigned pages = CraftedChains()[row.chain].pages;
    EXPECT_EQ(CountPages(bytes), pages);

    RecordedFile file{bytes};
    const FPDF_FILEACCESS access = RecordedFileAccess(file);
    TiffStructure tiff;
    ASSERT_TRUE(OpenTiffStructure(access, 0, access.m_FileLen, tiff));
    EXPECT_EQ(tiff.bigEndian, row.bigEndian);
    EXPECT_EQ(tiff.bigTiff, row.bigTiff);
    std::vector<uint64_t> widths;
    for (unsigned index = 0; index <= pages + 2; ++index) {
        uint64_t directory = 0;
        const bool found = FindTiffDirectory(tiff, index, directory);
        EXPECT_EQ(found, index < pages) << "page " << index;
        TiffEntry width;
        uint64_t value = 0;
        if (found && FindTiffEntry(tiff, directory, 256, width) &&
            ReadTiffNumber(tiff, width.valueField, 4, value))
            widths.push_back(value);
    }
    // The pages in order, as made: 40, 50, 60 pixels wide.
    std::vector<uint64_t> expected;
    for (unsigned index = 0; index < pages; ++index)
        expected.push_back(40 + 10 * index);
    EXPECT_EQ(widths, expected);

    // The link that names a directory met before is found, and names that one.
    uint64_t linkField = 0;
    const int target = CraftedChains()[row.chain].links.back();
    ASSERT_EQ(FindTiffLinkBack(tiff, linkField), target >= 0);
    if (target >= 0) {
        uint64_t named = 0;
        uint64_t directory = 0;
        ASSERT_TRUE(ReadTiffNumber(tiff, linkField, TiffOffsetSize(tiff), named));
        ASSERT_TRUE(FindTiffDirectory(tiff, unsigned(target), directory));
        EXPECT_EQ(named, directory);
    }
    EXPECT_FALSE(file.outOfBounds);
}

INSTANTIATE_TEST_SUITE_P(Crafted, Chains, testing::ValuesIn(AllChains()));

// A file cut anywhere keeps the pages whose directories it still holds whole, never
// more, and reads nothing past its end.
TEST(TiffDirectories, AFileCutShortKeepsTheDirectoriesItHoldsWhole)
{
    for (bool bigTiff : {false, true}) {
        const Bytes whole = MakeChainFile(4, true, bigTiff);
        unsigned previous = 0;
        for (size_t length = 0; length <= whole.size(); ++length) {
            const Bytes cut(whole.begin(), whole.begin() + long(length));
            bool outOfBounds = false;
            const unsigned pages = CountPages(cut, &outOfBounds);
            ASSERT_FALSE(outOfBounds) << length;
            ASSERT_GE(pages, previous) << length;
            ASSERT_LE(pages, 3u) << length;
            previous = pages;
        }
        EXPECT_EQ(previous, 3u);
        // Without the last link's bytes the last page is still whole.
        EXPECT_EQ(CountPages(Bytes(whole.begin(), whole.end() - 4)), 3u);
    }
}

// Directories of no entries, each linking to the next: the chain gives the page cap's
// count and reads no further.
TEST(TiffDirectories, ALongerChainEndsAtThePageCap)
{
    for (bool bigEndian : {false, true}) {
        const size_t directories = kMaxTiffDirectories + 3;
        Bytes bytes(8 + directories * 6, 0);
        bytes[0] = bytes[1] = bigEndian ? 'M' : 'I';
        crafted_tiff::Put(bytes, 2, 42, 2, bigEndian);
        for (size_t index = 0; index < directories; ++index) {
            const size_t at = 8 + index * 6;
            const uint64_t next = index + 1 < directories ? at + 6 : 0;
            crafted_tiff::Put(bytes, at + 2, next, 4, bigEndian);
        }
        crafted_tiff::Put(bytes, 4, 8, 4, bigEndian);
        EXPECT_EQ(CountPages(bytes), kMaxTiffDirectories);

        RecordedFile file{bytes};
        const FPDF_FILEACCESS access = RecordedFileAccess(file);
        TiffStructure tiff;
        ASSERT_TRUE(OpenTiffStructure(access, 0, access.m_FileLen, tiff));
        uint64_t directory = 0;
        EXPECT_TRUE(FindTiffDirectory(tiff, kMaxTiffDirectories - 1, directory));
        EXPECT_EQ(directory, 8 + (kMaxTiffDirectories - 1) * 6u);
        EXPECT_FALSE(FindTiffDirectory(tiff, kMaxTiffDirectories, directory));
    }
}

struct BrokenCase {
    const char* name;
    Bytes bytes;
    unsigned pages;
};

void PrintTo(const BrokenCase& row, std::ostream* out)
{
    *out << row.name;
}

Bytes Patched(Bytes bytes, size_t at, std::vector<unsigned char> patch)
{
    for (size_t index = 0; index < patch.size(); ++index)
        bytes[at + index] = patch[index];
    return bytes;
}

std::vector<BrokenCase> BrokenCases()
{
    const Bytes plain = MakeChainFile(4, false);
    const size_t size = plain.size();
    return {
        {"Empty", {}, 0},
        {"HeaderOnly", Bytes(plain.begin(), plain.begin() + 8), 0},
        {"FirstDirectoryZero", Patched(plain, 4, {0, 0, 0, 0}), 0},
        {"FirstDirectoryPastTheEnd", Patched(plain, 4, {0xF0, 0xFF, 0xFF, 0xFF}), 0},
        {"FirstDirectoryOnItsLastByte",
         Patched(plain, 4, {uint8_t(size - 1), uint8_t((size - 1) >> 8), 0, 0}), 0},
        {"OtherVersion", Patched(plain, 2, {43, 0}), 0},   // 43 wants the BigTIFF fields
        {"MixedOrder", Patched(plain, 0, {'I', 'M'}), 0},
        {"NoTiff", Patched(plain, 0, {0xFF, 0xD8, 0xFF, 0xE0}), 0},
        // An entry count that runs past the file: the directory is broken.
        {"CountPastTheEnd", Patched(plain, size - 4 - 9 * 12 - 2, {0xFF, 0xFF}), 2},
    };
}

class BrokenFiles : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFiles, GiveTheWholeDirectoriesBeforeTheFault)
{
    EXPECT_EQ(CountPages(GetParam().bytes), GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFiles, testing::ValuesIn(BrokenCases()),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return std::string(info.param.name);
                         });

// A read that fails ends the walk: no more pages than the file holds, whichever call
// fails.
TEST(TiffDirectories, AFailedReadEndsTheWalk)
{
    const Bytes bytes = MakeChainFile(0, true);
    RecordedFile whole{bytes};
    EXPECT_EQ(CountTiffPages(RecordedFileAccess(whole)), 2u);
    for (int call = 0; call < whole.calls; ++call) {
        RecordedFile file{bytes};
        file.failFromCall = call;
        EXPECT_LE(CountTiffPages(RecordedFileAccess(file)), 2u) << call;
        EXPECT_EQ(file.calls, call + 1) << "no read after the one that failed";
    }
}

// A value is where its size says: in the field when it fits, else at the offset there;
// neither may run past the structure, and a type of unknown size has none.
TEST(TiffDirectories, FindValuesInTheFieldOrAtItsOffset)
{
    Bytes bytes = MakeChainFile(1, false);
    RecordedFile file{bytes};
    const FPDF_FILEACCESS access = RecordedFileAccess(file);
    TiffStructure tiff;
    ASSERT_TRUE(OpenTiffStructure(access, 0, access.m_FileLen, tiff));
    TiffEntry entry;
    ASSERT_TRUE(FindTiffEntry(tiff, tiff.firstDirectory, 273, entry));
    uint64_t offset = 0;
    ASSERT_TRUE(FindTiffValues(tiff, entry, offset));
    EXPECT_EQ(offset, entry.valueField);
    entry.count = 2;   // eight bytes: at the offset the field holds, the pixels' 8
    ASSERT_TRUE(FindTiffValues(tiff, entry, offset));
    EXPECT_EQ(offset, 8u);
    entry.count = bytes.size() / 4;   // from 8 on, past the end
    EXPECT_FALSE(FindTiffValues(tiff, entry, offset));
    entry.count = 0x4000000000000000ull;   // its size would overflow
    EXPECT_FALSE(FindTiffValues(tiff, entry, offset));
    entry.count = 1;
    entry.type = 14;
    EXPECT_FALSE(FindTiffValues(tiff, entry, offset));
    EXPECT_FALSE(file.outOfBounds);
}

// A structure inside a file, as an Exif payload is: its offsets count from its base
// and nothing past its length is read.
TEST(TiffDirectories, AStructureInsideAFileReadsOnlyItself)
{
    const Bytes tiffBytes = MakeChainFile(4, true);
    Bytes bytes(100 + tiffBytes.size() + 50, 0xAB);
    std::copy(tiffBytes.begin(), tiffBytes.end(), bytes.begin() + 100);
    RecordedFile file{bytes};
    const FPDF_FILEACCESS access = RecordedFileAccess(file);
    TiffStructure tiff;
    ASSERT_TRUE(OpenTiffStructure(access, 100, tiffBytes.size(), tiff));
    EXPECT_EQ(CountTiffDirectories(tiff), 3u);
    ASSERT_TRUE(OpenTiffStructure(access, 100, tiffBytes.size() - 4 - 9 * 12 - 2, tiff));
    EXPECT_EQ(CountTiffDirectories(tiff), 2u);
    EXPECT_FALSE(OpenTiffStructure(access, 100, bytes.size(), tiff));
    EXPECT_FALSE(file.outOfBounds);
}

}  // namespace
