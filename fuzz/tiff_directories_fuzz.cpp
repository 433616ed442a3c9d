// libFuzzer harness: arbitrary bytes as a TIFF file whose chain of directories the one
// IFD reader walks, and as a structure inside a larger file (an Exif payload's place),
// from an offset the first byte picks. Aborts when the reader asks for bytes outside
// the file, the page count passes the cap or disagrees with the directories found one
// by one, the same structure counts differently at another base, or an entry's values
// lie outside the structure; ASan and UBSan catch the rest. Build and run:
//   cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ && cmake --build build-fuzz
//   build-fuzz/tiff_directories_fuzz -max_len=4096 tests/pdfwriter/fixtures/resolution
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "pdfwriter/tiff_directories.h"

namespace {

// Every entry of the directory, with its values where FindTiffValues puts them.
void CheckEntries(TiffStructure& tiff, uint64_t directory)
{
    uint64_t entryCount = 0;
    if (!ReadTiffDirectory(tiff, directory, entryCount))
        std::abort();   // the chain holds only directories whole inside
    for (uint64_t index = 0; index < entryCount && index < 64; ++index) {
        TiffEntry entry;
        if (!ReadTiffEntry(tiff, directory, index, entry))
            std::abort();
        uint64_t offset = 0;
        if (FindTiffValues(tiff, entry, offset) &&
            (offset > tiff.length || entry.count > tiff.length - offset))
            std::abort();
        TiffEntry found;
        if (!FindTiffEntry(tiff, directory, entry.tag, found) || found.tag != entry.tag)
            std::abort();
    }
}

unsigned CheckChain(const FPDF_FILEACCESS& access, uint64_t base, uint64_t length)
{
    TiffStructure tiff;
    if (!OpenTiffStructure(access, base, length, tiff))
        return 0;
    const unsigned count = CountTiffDirectories(tiff);
    if (count > kMaxTiffDirectories)
        std::abort();
    // Found one by one, the first few and the one past the end.
    for (unsigned index = 0; index <= count && index < 8; ++index) {
        uint64_t directory = 0;
        const bool found = FindTiffDirectory(tiff, index, directory);
        if (found != (index < count))
            std::abort();
        if (found)
            CheckEntries(tiff, directory);
    }
    uint64_t directory = 0;
    if (count > 0 && !FindTiffDirectory(tiff, count - 1, directory))
        std::abort();
    if (FindTiffDirectory(tiff, count, directory))
        std::abort();
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file{data, size};
    const FPDF_FILEACCESS access = FuzzFileAccess(file);
    const unsigned pages = CheckChain(access, 0, size);
    if (CountTiffPages(access) != pages)
        std::abort();

    // The same structure placed inside a larger file, with bytes either side.
    const size_t before = size > 0 ? data[0] % 32 : 0;
    std::vector<uint8_t> larger(before + size + 16, 0xA5);
    if (size > 0)
        std::memcpy(larger.data() + before, data, size);
    FuzzFile placed{larger.data(), larger.size()};
    if (CheckChain(FuzzFileAccess(placed), before, size) != pages)
        std::abort();
    return 0;
}
