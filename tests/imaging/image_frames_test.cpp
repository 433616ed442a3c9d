// Frame and page counts and the decode of one frame, through the platform's codecs on
// committed fixtures: a three-page TIFF made from three PNGs, as a scanner leaves one.
#include <gtest/gtest.h>

#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/image_decode.h"
#include "imaging/image_frames.h"
#include "imaging/patched_stream.h"
#include "pdfwriter/memory_access.h"
#include "pdfwriter/tiff_directories.h"
#include "platform/handles.h"
#include "tests/common/crafted_tiff.h"
#include "tests/imaging/test_images.h"

using Microsoft::WRL::ComPtr;

namespace {

// Checks, on committed fixture files, how many frames and pages an image is counted to have and
// what one chosen frame decodes to. Two tables of rows drive the parameterized tests: each count
// row runs first without and then with a caller's WIC factory, and each decode row compares the
// reported size, the bitmap's own size and every pixel with one flat colour. Plain tests beside
// them cover a file that is no image and frame numbers past the end.
struct CountCase {
    const wchar_t* file;
    UINT frames;
    UINT pages;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Each wchar_t is narrowed to a char, which keeps only plain ASCII names readable.
void PrintTo(const CountCase& row, std::ostream* out)
{
    *out << std::string(row.file, row.file + wcslen(row.file));
}

class FrameCounts : public testing::TestWithParam<CountCase> {};

TEST_P(FrameCounts, CountFramesAndTheTiffsPages)
{
    const CountCase& row = GetParam();
    const std::wstring path = FixturePath(row.file);
    EXPECT_EQ(CountImageFrames(nullptr, path.c_str()), row.frames);
    EXPECT_EQ(CountImagePages(nullptr, path.c_str()), row.pages);

    ComPtr<IWICImagingFactory> factory;
    // Stops here on failure: with a null factory the two checks below would merely repeat the two
    // above.
    ASSERT_HRESULT_SUCCEEDED(CreateImagingFactory(&factory));
    EXPECT_EQ(CountImageFrames(factory.Get(), path.c_str()), row.frames);
    EXPECT_EQ(CountImagePages(factory.Get(), path.c_str()), row.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FrameCounts,
    testing::Values(CountCase{L"scan.tif", 3, 3}, CountCase{L"multipage.tif", 2, 2},
                    CountCase{L"single.tif", 1, 1},
                    // Two frames, but only a TIFF gives a page for each.
                    CountCase{L"animated.gif", 2, 1}, CountCase{L"palette.png", 1, 1},
                    CountCase{L"missing.tif", 0, 0}));

TEST(FrameCounts, AreZeroForWhatDoesNotOpenAsAnImage)
{
    TempFolder folder;
    // The first four bytes are a little-endian TIFF's signature, so a look at these alone would
    // accept the file. The next four, " not", read as a directory offset of 0x746F6E20, far past
    // the end of 27 bytes.
    const char text[] = "II*\0 not a TIFF after all\r\n";
    // sizeof counts past the embedded zero, where strlen would stop; the 1 taken off is the
    // terminator.
    ASSERT_TRUE(WriteBytes(folder.File(L"notes.tif"), text, sizeof text - 1));
    EXPECT_EQ(CountImageFrames(nullptr, folder.File(L"notes.tif").c_str()), 0u);
    EXPECT_EQ(CountImagePages(nullptr, folder.File(L"notes.tif").c_str()), 0u);
}

struct FrameCase {
    const wchar_t* file;
    UINT frame;
    UINT width, height;
    uint32_t colour;   // every pixel, 0xAARRGGBB
};

void PrintTo(const FrameCase& row, std::ostream* out)
{
    *out << std::string(row.file, row.file + wcslen(row.file)) << " frame " << row.frame;
}

class FrameDecodes : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameDecodes, GiveThatFrameAtItsOwnSize)
{
    const FrameCase& row = GetParam();
    FrameSize size = {};
    HBITMAP bitmap = nullptr;
    ASSERT_HRESULT_SUCCEEDED(DecodeImageFile(nullptr, FixturePath(row.file).c_str(), row.frame,
                                             kFullSizeDecode, &size, &bitmap));
    OwnedBitmap image(bitmap);
    EXPECT_EQ(size.width, row.width);
    EXPECT_EQ(size.height, row.height);
    BITMAP info = {};
    ASSERT_TRUE(GetObjectW(image.get(), sizeof info, &info));
    // The loops below run to the row's size, so a bitmap of another size must end the test before
    // pixels are read.
    ASSERT_EQ(UINT(info.bmWidth), row.width);
    ASSERT_EQ(UINT(info.bmHeight), row.height);
    for (UINT y = 0; y < row.height; ++y) {
        for (UINT x = 0; x < row.width; ++x)
            EXPECT_EQ(PixelAt(image.get(), int(x), int(y)), row.colour) << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameDecodes,
    testing::Values(FrameCase{L"scan.tif", 0, 4, 3, 0xffff0000},
                    FrameCase{L"scan.tif", 1, 6, 2, 0xff00ff00},
                    FrameCase{L"scan.tif", 2, 3, 5, 0xff0000ff},
                    FrameCase{L"multipage.tif", 1, 7, 2, 0xff0000ff},
                    // Any frame decodes; which frames become pages is the count's rule.
                    FrameCase{L"animated.gif", 1, 4, 4, 0xff0000ff}));

TEST(FrameDecodes, FailForAFrameTheFileDoesNotHave)
{
    // The file's frames are 0 to 2, so 3 is the first one missing; 0xFFFFFFFF would wrap to 0 if
    // one were added to it.
    for (UINT frame : {3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(frame);
        // Starts as a non-null dummy so that the null check below proves the call itself cleared
        // it.
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
        FrameSize size = {};
        EXPECT_EQ(DecodeImageFile(nullptr, FixturePath(L"scan.tif").c_str(), frame,
                                  kFullSizeDecode, &size, &bitmap),
                  WINCODEC_ERR_FRAMEMISSING);
        EXPECT_EQ(bitmap, nullptr);
    }
}

struct ChainCase {
    size_t chain;
    bool bigEndian;
};

void PrintTo(const ChainCase& row, std::ostream* out)
{
    *out << ChainFileName(row.chain, row.bigEndian);
}

std::vector<ChainCase> AllChains()
{
    std::vector<ChainCase> cases;
    for (size_t chain = 0; chain < CraftedChains().size(); ++chain)
        cases.push_back({chain, false}), cases.push_back({chain, true});
    return cases;
}

class ChainedTiffs : public testing::TestWithParam<ChainCase> {};

// Whatever frame count the decoder gives a chain that links back (Wine's counts such a
// chain 65535 times), a TIFF gives the pages its file holds, and each of them decodes
// as made: its own width and grey.
TEST_P(ChainedTiffs, GiveThePagesTheFileHolds)
{
    const ChainCase& row = GetParam();
    const unsigned pages = CraftedChains()[row.chain].pages;
    TempFolder folder;
    const std::vector<unsigned char> bytes = MakeChainFile(row.chain, row.bigEndian);
    const std::string name = ChainFileName(row.chain, row.bigEndian);
    const std::wstring path = folder.File(std::wstring(name.begin(), name.end()).c_str());
    ASSERT_TRUE(WriteBytes(path, bytes.data(), bytes.size()));
    // The decoder given the file as it is; Wine's counts the first three chains 65535.
    ComPtr<IWICImagingFactory> factory;
    ASSERT_HRESULT_SUCCEEDED(CreateImagingFactory(&factory));
    ComPtr<IWICBitmapDecoder> raw;
    UINT rawFrames = 0;
    if (SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &raw)))
        raw->GetFrameCount(&rawFrames);
    RecordProperty("decoder_frames_of_the_file_as_it_is", int(rawFrames));
    EXPECT_EQ(CountImageFrames(factory.Get(), path.c_str()), pages);
    EXPECT_EQ(CountImagePages(factory.Get(), path.c_str()), pages);
    for (UINT page = 0; page < pages; ++page) {
        FrameSize size = {};
        HBITMAP bitmap = nullptr;
        ASSERT_HRESULT_SUCCEEDED(
            DecodeImageFile(nullptr, path.c_str(), page, kFullSizeDecode, &size, &bitmap));
        OwnedBitmap image(bitmap);
        EXPECT_EQ(size.width, 40 + 10 * page);
        const uint32_t grey = CraftedGrey(row.chain, page);
        EXPECT_EQ(PixelAt(image.get(), 3, 3), 0xff000000u | grey << 16 | grey << 8 | grey);
    }
}

INSTANTIATE_TEST_SUITE_P(Crafted, ChainedTiffs, testing::ValuesIn(AllChains()));

// The TIFF test images of another project, in name order.
std::vector<std::filesystem::path> OutsideTiffs()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(QW_OUTSIDE_TIFFS, error)) {
        if (entry.path().extension() == ".tiff" || entry.path().extension() == ".tif")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<unsigned char> ReadAll(const std::filesystem::path& path)
{
    std::vector<unsigned char> bytes(size_t(std::filesystem::file_size(path)));
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return {};
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
    fclose(file);
    return bytes;
}

// The same bytes with the last directory of the chain linking back to the first, as
// the files of the test set did; false when the file has no chain.
bool LinkLastToFirst(std::vector<unsigned char>& bytes)
{
    const MemorySpan span{bytes.data(), bytes.size()};
    const FPDF_FILEACCESS access = MemorySpanAccess(span);
    TiffStructure tiff;
    uint64_t last = 0;
    uint64_t entryCount = 0;
    if (!OpenTiffStructure(access, 0, access.m_FileLen, tiff) || tiff.bigTiff)
        return false;
    const unsigned pages = CountTiffDirectories(tiff);
    if (pages == 0 || !FindTiffDirectory(tiff, pages - 1, last) ||
        !ReadTiffDirectory(tiff, last, entryCount))
        return false;
    const size_t link = size_t(last + 2 + entryCount * 12);
    if (link + 4 > bytes.size())
        return false;
    for (size_t index = 0; index < 4; ++index) {
        const size_t shift = 8 * (tiff.bigEndian ? 3 - index : index);
        bytes[link + index] = static_cast<unsigned char>(tiff.firstDirectory >> shift);
    }
    return true;
}

// Files nobody here wrote: where the platform decoder reads one, its frame count and
// the walk agree; with the last directory linked back to the first, the pages stay
// what the file holds, each decoding as before, whatever the decoder counts.
TEST(OutsideTiffs, GiveThePagesTheirDecoderCountsAndNoMoreWhenLinkedBack)
{
    const std::vector<std::filesystem::path> files = OutsideTiffs();
    ASSERT_GE(files.size(), 10u) << "set-up installs golang-golang-x-image-dev";
    TempFolder folder;
    UINT total = 0;
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const UINT frames = CountImageFrames(nullptr, path.c_str());
        const UINT pages = CountImagePages(nullptr, path.c_str());
        EXPECT_EQ(pages, frames);
        total += pages;
        std::vector<unsigned char> bytes = ReadAll(path);
        ASSERT_TRUE(LinkLastToFirst(bytes));
        const std::wstring looped = folder.File(path.filename().c_str());
        ASSERT_TRUE(WriteBytes(looped, bytes.data(), bytes.size()));
        EXPECT_EQ(CountImagePages(nullptr, looped.c_str()), pages);
        for (UINT page = 0; page < pages; ++page) {
            FrameSize original = {};
            FrameSize linked = {};
            HBITMAP bitmap = nullptr;
            const HRESULT status = DecodeImageFile(nullptr, path.c_str(), page, kFullSizeDecode,
                                                   &original, &bitmap);
            OwnedBitmap first(bitmap);
            bitmap = nullptr;
            EXPECT_EQ(DecodeImageFile(nullptr, looped.c_str(), page, kFullSizeDecode, &linked,
                                      &bitmap),
                      status);
            OwnedBitmap second(bitmap);
            EXPECT_EQ(linked.width, original.width);
            EXPECT_EQ(linked.height, original.height);
        }
    }
    RecordProperty("pages", int(total));
}

struct PatchCase {
    const char* name;
    ULONG start;   // where the read starts
    ULONG size;    // how many bytes it asks for
};

// Reads that take all of the patched range, its start, its end, none of it, and one
// that runs past the end of the stream.
const PatchCase patchCases[] = {
    {"Around", 0, 32}, {"Start", 0, 12}, {"End", 14, 6}, {"Inside", 11, 2},
    {"Before", 0, 10}, {"After", 14, 10}, {"PastTheEnd", 28, 10},
};

TEST(PatchedStream, ReadsThePatchWhereverAReadMeetsIt)
{
    unsigned char bytes[32];
    for (unsigned char index = 0; index < sizeof bytes; ++index)
        bytes[index] = index;
    const unsigned char patch[4] = {0xA0, 0xA1, 0xA2, 0xA3};   // over bytes 10 to 13
    for (const PatchCase& row : patchCases) {
        SCOPED_TRACE(row.name);
        ComPtr<IStream> inner;
        inner.Attach(SHCreateMemStream(bytes, sizeof bytes));
        ASSERT_TRUE(inner);
        ComPtr<IStream> stream;
        ASSERT_HRESULT_SUCCEEDED(CreatePatchedStream(inner.Get(), 10, patch, 4, &stream));
        LARGE_INTEGER move = {};
        move.QuadPart = row.start;
        ASSERT_HRESULT_SUCCEEDED(stream->Seek(move, STREAM_SEEK_SET, nullptr));
        std::vector<unsigned char> got(row.size, 0xEE);
        ULONG read = 0;
        ASSERT_HRESULT_SUCCEEDED(stream->Read(got.data(), row.size, &read));
        const ULONG expectedRead = std::min<ULONG>(row.size, sizeof bytes - row.start);
        ASSERT_EQ(read, expectedRead);
        for (ULONG offset = 0; offset < read; ++offset) {
            const ULONG at = row.start + offset;
            const unsigned char expected = at >= 10 && at < 14 ? patch[at - 10] : bytes[at];
            EXPECT_EQ(got[offset], expected) << "byte " << at;
        }
        ULONG written = 1;
        EXPECT_EQ(stream->Write(bytes, 1, &written), STG_E_ACCESSDENIED);
        EXPECT_EQ(written, 0u);
    }
}

}  // namespace
