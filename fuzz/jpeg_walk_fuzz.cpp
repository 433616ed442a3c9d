// libFuzzer harness: arbitrary bytes as a JPEG file walked whole, to its EOI. Aborts
// when the walk asks for bytes outside the file, goes back, or asks for more than a
// block at once; when an admitted length is no prefix of the file ending in FFD9; when
// the header walk disagrees with it; or when that prefix alone, or the prefix short of
// its last byte, is judged otherwise. ASan and UBSan catch the rest. An input of odd
// size follows a comment that puts the 64 KiB block boundary at one of its first 128
// bytes (chosen by its size), so that short inputs cross it too.
// Build and run: bash scripts/fuzz.sh [SECONDS]
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pdfwriter/jpeg_reader.h"

namespace {

struct FuzzFile {
    std::vector<uint8_t> bytes;
    uint64_t readEnd = 0;
};

int GetBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    FuzzFile& file = *static_cast<FuzzFile*>(param);
    if (size == 0 || size > 64 * 1024 || uint64_t(position) + size > file.bytes.size() ||
        position < file.readEnd)
        std::abort();
    file.readEnd = uint64_t(position) + size;
    std::memcpy(buffer, file.bytes.data() + position, size);
    return 1;
}

// The walk over bytes; jpegLength 0 when refused.
uint32_t Walk(const std::vector<uint8_t>& bytes, JpegInfo& info)
{
    FuzzFile file{bytes};
    FPDF_FILEACCESS access{static_cast<uint32_t>(bytes.size()), GetBlock, &file};
    uint32_t jpegLength = 0;
    const bool whole = WalkWholeJpeg(access, info, jpegLength);
    if (whole != (jpegLength != 0))
        std::abort();
    return jpegLength;
}

std::vector<uint8_t> FileOf(const uint8_t* data, size_t size)
{
    if (size % 2 == 0)
        return std::vector<uint8_t>(data, data + size);
    // SOI and a comment up to 65536 - shift, then the input less its own SOI.
    const size_t shift = size / 2 % 128;
    const size_t commentLength = 65536 - shift - 2 - 2;
    std::vector<uint8_t> file = {0xFF, 0xD8, 0xFF, 0xFE, uint8_t(commentLength >> 8),
                                 uint8_t(commentLength & 0xFF)};
    file.resize(file.size() + commentLength - 2, 'c');
    const size_t skip = size >= 2 && data[0] == 0xFF && data[1] == 0xD8 ? 2 : 0;
    file.insert(file.end(), data + skip, data + size);
    return file;
}

bool SameInfo(const JpegInfo& first, const JpegInfo& second)
{
    return first.width == second.width && first.height == second.height &&
           first.components == second.components && first.adobe == second.adobe &&
           first.headerLength == second.headerLength;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = FileOf(data, size);
    JpegInfo info;
    const uint32_t jpegLength = Walk(bytes, info);
    if (jpegLength == 0)
        return 0;
    if (jpegLength < 4 || jpegLength > bytes.size() || bytes[jpegLength - 2] != 0xFF ||
        bytes[jpegLength - 1] != 0xD9)
        std::abort();
    FuzzFile file{bytes};
    FPDF_FILEACCESS access{static_cast<uint32_t>(bytes.size()), GetBlock, &file};
    std::vector<unsigned char> header;
    JpegInfo headerInfo;
    if (!ReadJpegHeader(access, header, headerInfo) || !SameInfo(info, headerInfo))
        std::abort();
    // What follows EOI plays no part, and the walk needs the whole of EOI.
    JpegInfo prefixInfo;
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + jpegLength);
    if (Walk(prefix, prefixInfo) != jpegLength || !SameInfo(info, prefixInfo))
        std::abort();
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + jpegLength - 1);
    if (Walk(cut, prefixInfo) != 0)
        std::abort();
    return 0;
}
