// libFuzzer harness: arbitrary bytes as a JPEG file whose EXIF orientation,
// DateTimeOriginal and thumbnail are read through a file access, from memory, and as
// an APP1 payload on its own. Aborts when a reader asks for bytes outside the file,
// the file and memory readers disagree, an orientation lies outside 1..8, a date found
// is no date (0 while found, a field out of range), or a thumbnail found lies outside
// its payload or does not start with SOI; ASan and UBSan catch the rest.
// Build and run:
//   cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ && cmake --build build-fuzz
//   build-fuzz/exif_reader_fuzz -max_len=70000 tests/pdfwriter/fixtures/orientation
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "pdfwriter/exif_reader.h"

namespace {

void Check(int orientation)
{
    if (orientation < 1 || orientation > 8)
        std::abort();
}

// YYYYMMDDhhmmss when found, 0 when not.
void CheckDate(bool found, uint64_t dateTime)
{
    if (found != (dateTime != 0))
        std::abort();
    if (!found)
        return;
    const uint64_t month = dateTime / 100000000 % 100;
    const uint64_t day = dateTime / 1000000 % 100;
    if (dateTime / 10000000000ull > 9999 || month < 1 || month > 12 || day < 1 || day > 31 ||
        dateTime / 10000 % 100 > 23 || dateTime / 100 % 100 > 59 || dateTime % 100 > 59)
        std::abort();
}

void CheckPayloadDate(const uint8_t* payload, size_t size)
{
    uint64_t dateTime = 0;
    CheckDate(ReadExifDateTimeOriginal(payload, size, dateTime), dateTime);
}

void CheckPayloadThumbnail(const uint8_t* payload, size_t size)
{
    size_t offset = 0;
    size_t length = 0;
    const bool found = FindExifThumbnail(payload, size, offset, length);
    if (found != (length != 0) || offset > size || size - offset < length)
        std::abort();
    if (found && (length < 4 || payload[offset] != 0xFF || payload[offset + 1] != 0xD8))
        std::abort();
}

void CheckJpegThumbnail(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> thumbnail(3, 7);
    const bool found = ReadJpegExifThumbnail(data, size, thumbnail);
    if (found != !thumbnail.empty() || thumbnail.size() > size)
        std::abort();
    if (found && (std::search(data, data + size, thumbnail.begin(), thumbnail.end()) == data + size))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file{data, size};
    const FPDF_FILEACCESS access = FuzzFileAccess(file);
    const int fromFile = ReadJpegOrientation(access);
    Check(fromFile);
    if (ReadJpegOrientation(data, size) != fromFile)
        std::abort();
    uint64_t dateFromFile = 0;
    uint64_t dateFromMemory = 0;
    const bool foundInFile = ReadJpegDateTimeOriginal(access, dateFromFile);
    CheckDate(foundInFile, dateFromFile);
    if (ReadJpegDateTimeOriginal(data, size, dateFromMemory) != foundInFile ||
        dateFromMemory != dateFromFile)
        std::abort();
    // The input itself as a payload, with "Exif\0\0" put before it half the time so
    // that the TIFF parser sees most inputs.
    CheckJpegThumbnail(data, size);
    Check(ReadExifOrientation(data, size));
    CheckPayloadDate(data, size);
    CheckPayloadThumbnail(data, size);
    if (size > 0 && (data[0] & 1)) {
        uint8_t* payload = static_cast<uint8_t*>(std::malloc(size + 5));
        std::memcpy(payload, "Exif\0\0", 6);
        std::memcpy(payload + 6, data + 1, size - 1);
        Check(ReadExifOrientation(payload, size + 5));
        CheckPayloadDate(payload, size + 5);
        CheckPayloadThumbnail(payload, size + 5);
        std::free(payload);
    }
    return 0;
}
