#include "pdfwriter/resolution_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "pdfwriter/jpeg_markers.h"
#include "pdfwriter/memory_access.h"

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;

// Random reads through m_GetBlock, a block at a time: a TIFF's IFDs and values may lie
// anywhere, often after the pixels, so the JPEG walk's front-to-back source does not
// fit. A walk over small fields costs a call or two; once a read has failed, every
// later one fails too.
struct FileReader {
    const FPDF_FILEACCESS& access;
    std::vector<unsigned char> block;
    uint64_t blockStart = 0;
    bool failed = false;
};

constexpr uint32_t kReadBlockSize = 4096;

bool LoadBlock(FileReader& reader, uint64_t position)
{
    const uint64_t size = std::min<uint64_t>(kReadBlockSize, reader.access.m_FileLen - position);
    reader.block.resize(size_t(size));
    reader.blockStart = position;
    if (reader.access.m_GetBlock(reader.access.m_Param, uint32_t(position), reader.block.data(),
                                 uint32_t(size)) == 0) {
        reader.block.clear();
        reader.failed = true;
    }
    return !reader.failed;
}

// Copies the size bytes at position into out; false when any of them lies outside the
// file or a read fails.
bool ReadBytes(FileReader& reader, uint64_t position, unsigned char* out, size_t size)
{
    const uint64_t fileLength = reader.access.m_FileLen;
    if (reader.failed || size > fileLength || position > fileLength - size)
        return false;
    while (size > 0) {
        const bool inBlock = position >= reader.blockStart &&
                             position - reader.blockStart < reader.block.size();
        if (!inBlock && !LoadBlock(reader, position))
            return false;
        const size_t offset = size_t(position - reader.blockStart);
        const size_t count = std::min(size, reader.block.size() - offset);
        std::memcpy(out, reader.block.data() + offset, count);
        out += count;
        position += count;
        size -= count;
    }
    return true;
}

uint32_t FromBytes(const unsigned char* bytes, size_t count, bool bigEndian)
{
    uint32_t value = 0;
    for (size_t index = 0; index < count; ++index)
        value = (value << 8) | (bigEndian ? bytes[index] : bytes[count - 1 - index]);
    return value;
}

// Stated only with both axes in range; a NaN fails every comparison.
ImageResolution InRange(double xDpi, double yDpi)
{
    const bool usable = xDpi >= kMinimumDpi && xDpi <= kMaximumDpi && yDpi >= kMinimumDpi &&
                        yDpi <= kMaximumDpi;
    if (!usable)
        return {};
    return {true, xDpi, yDpi};
}

// A TIFF structure: its offsets count from base, and nothing past base + length is
// part of it (an Exif payload ends with its segment).
struct TiffView {
    FileReader& reader;
    uint64_t base;
    uint64_t length;
    bool bigEndian = false;
};

// The unsigned field of size bytes (2 or 4) at offset.
bool ReadField(const TiffView& tiff, uint64_t offset, size_t size, uint32_t& value)
{
    unsigned char bytes[4] = {};
    if (offset > tiff.length || tiff.length - offset < size ||
        !ReadBytes(tiff.reader, tiff.base + offset, bytes, size))
        return false;
    value = FromBytes(bytes, size, tiff.bigEndian);
    return true;
}

// Takes the byte order from the header and gives the first IFD's offset.
bool ReadTiffHeader(TiffView& tiff, uint32_t& firstIfd)
{
    unsigned char order[2] = {};
    if (tiff.length < 8 || !ReadBytes(tiff.reader, tiff.base, order, 2) || order[0] != order[1])
        return false;
    if (order[0] != 'I' && order[0] != 'M')
        return false;
    tiff.bigEndian = order[0] == 'M';
    uint32_t magic = 0;
    return ReadField(tiff, 2, 2, magic) && magic == 42 && ReadField(tiff, 4, 4, firstIfd);
}

constexpr uint32_t kXResolutionTag = 0x011A;
constexpr uint32_t kYResolutionTag = 0x011B;
constexpr uint32_t kResolutionUnitTag = 0x0128;
constexpr uint32_t kShortType = 3;
constexpr uint32_t kRationalType = 5;
constexpr uint64_t kEntrySize = 12;
constexpr unsigned kMaxIfds = 65536;

bool ReadEntryHead(const TiffView& tiff, uint64_t entry, uint32_t& type, uint32_t& count)
{
    return ReadField(tiff, entry + 2, 2, type) && ReadField(tiff, entry + 4, 4, count);
}

// A RATIONAL entry of count 1: its eight bytes lie at the offset in the value field.
bool ReadRationalEntry(const TiffView& tiff, uint64_t entry, double& value)
{
    uint32_t type = 0;
    uint32_t count = 0;
    uint32_t offset = 0;
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    if (!ReadEntryHead(tiff, entry, type, count) || type != kRationalType || count != 1 ||
        !ReadField(tiff, entry + 8, 4, offset) || !ReadField(tiff, offset, 4, numerator) ||
        !ReadField(tiff, uint64_t(offset) + 4, 4, denominator) || denominator == 0)
        return false;
    value = double(numerator) / double(denominator);
    return true;
}

// A SHORT entry of count 1: it sits in the first two bytes of the value field.
bool ReadShortEntry(const TiffView& tiff, uint64_t entry, uint32_t& value)
{
    uint32_t type = 0;
    uint32_t count = 0;
    return ReadEntryHead(tiff, entry, type, count) && type == kShortType && count == 1 &&
           ReadField(tiff, entry + 8, 2, value);
}

// The resolution the IFD at ifd states. The whole entry table must lie inside the
// structure; the first entry of each tag counts, and a malformed one spoils the lot.
ImageResolution IfdResolution(const TiffView& tiff, uint64_t ifd)
{
    uint32_t entryCount = 0;
    if (ifd == 0 || !ReadField(tiff, ifd, 2, entryCount) ||
        ifd + 2 + entryCount * kEntrySize > tiff.length)
        return {};
    double x = 0.0;
    double y = 0.0;
    uint32_t unit = 2;   // inches, when the tag is absent
    bool haveX = false;
    bool haveY = false;
    bool haveUnit = false;
    for (uint32_t index = 0; index < entryCount; ++index) {
        const uint64_t entry = ifd + 2 + index * kEntrySize;
        uint32_t tag = 0;
        bool wellFormed = ReadField(tiff, entry, 2, tag);
        if (tag == kXResolutionTag && !haveX)
            wellFormed = haveX = ReadRationalEntry(tiff, entry, x);
        else if (tag == kYResolutionTag && !haveY)
            wellFormed = haveY = ReadRationalEntry(tiff, entry, y);
        else if (tag == kResolutionUnitTag && !haveUnit)
            wellFormed = haveUnit = ReadShortEntry(tiff, entry, unit);
        if (!wellFormed)
            return {};
    }
    if (!haveX || !haveY)
        return {};
    if (unit == 2)
        return InRange(x, y);
    if (unit == 3)
        return InRange(x * kCentimetresPerInch, y * kCentimetresPerInch);
    return {};   // 1: an aspect ratio only
}

// The IFD of page frameIndex, following each IFD's link to the next.
ImageResolution TiffPageResolution(TiffView& tiff, unsigned frameIndex)
{
    uint32_t ifd = 0;
    if (frameIndex >= kMaxIfds || !ReadTiffHeader(tiff, ifd))
        return {};
    // A chain that comes back to an IFD it passed has no further pages.
    std::unordered_set<uint32_t> passed;
    for (unsigned page = 0; page < frameIndex; ++page) {
        uint32_t entryCount = 0;
        if (ifd == 0 || !passed.insert(ifd).second || !ReadField(tiff, ifd, 2, entryCount) ||
            !ReadField(tiff, uint64_t(ifd) + 2 + entryCount * kEntrySize, 4, ifd))
            return {};
    }
    if (passed.count(ifd) != 0)
        return {};
    return IfdResolution(tiff, ifd);
}

constexpr unsigned char kJfifId[5] = {'J', 'F', 'I', 'F', 0};
constexpr unsigned char kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
// Readers take a JFIF segment only with its thumbnail's size too.
constexpr size_t kJfifLength = 14;

// After the identifier: version (2 bytes), units, x and y density (big-endian).
ImageResolution JfifResolution(const MemorySpan& payload)
{
    if (payload.size < kJfifLength)
        return {};
    const double x = FromBytes(payload.data + 8, 2, true);
    const double y = FromBytes(payload.data + 10, 2, true);
    if (payload.data[7] == 1)
        return InRange(x, y);
    if (payload.data[7] == 2)
        return InRange(x * kCentimetresPerInch, y * kCentimetresPerInch);
    return {};   // 0: an aspect ratio only
}

// The TIFF structure after the identifier, read as a file of its own, so that its
// offsets cannot reach outside the segment.
ImageResolution ExifResolution(const MemorySpan& payload)
{
    const MemorySpan structure{payload.data + sizeof kExifId, payload.size - sizeof kExifId};
    const FPDF_FILEACCESS access = MemorySpanAccess(structure);
    FileReader reader{access, {}};
    TiffView tiff{reader, 0, access.m_FileLen};
    return TiffPageResolution(tiff, 0);
}

// The JFIF and Exif segments met from SOI to SOS, the first of each kind; a segment
// counts only when the file holds all of it.
ImageResolution WalkJpeg(const FPDF_FILEACCESS& fileAccess)
{
    std::vector<unsigned char> window;
    JpegSource source{fileAccess, window, false};
    ImageResolution jfif;
    ImageResolution exif;
    bool jfifSeen = false;
    bool exifSeen = false;
    WalkJpegHeader(source, [&](const JpegSegment& segment) {
        if (segment.length == 0)
            return false;
        const bool isJfif = segment.marker == 0xE0 && !jfifSeen;
        const bool isExif = segment.marker == 0xE1 && !exifSeen;
        const size_t idLength = isJfif ? sizeof kJfifId : sizeof kExifId;
        const uint64_t payload = segment.position + 2;
        const size_t payloadLength = segment.length - 2;
        if ((!isJfif && !isExif) || payloadLength < idLength)
            return true;
        if (!FillJpegSource(source, payload, payload + idLength))
            return false;
        if (std::memcmp(JpegSourceAt(source, payload), isJfif ? kJfifId : kExifId, idLength) != 0)
            return true;
        if (!FillJpegSource(source, payload, payload + payloadLength))
            return false;
        const MemorySpan span{JpegSourceAt(source, payload), payloadLength};
        if (isJfif) {
            jfifSeen = true;
            jfif = JfifResolution(span);
        } else {
            exifSeen = true;
            exif = ExifResolution(span);
        }
        return !exif.stated && !(jfifSeen && exifSeen);
    });
    return exif.stated ? exif : jfif;
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Crc32(const unsigned char* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t index = 0; index < size; ++index) {
        crc ^= bytes[index];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The pHYs chunk whose length field is at position: type, nine data bytes (pixels per
// unit along x, then y, and the unit) and the CRC over type and data. A decoder drops
// an ancillary chunk whose CRC is wrong.
ImageResolution PhysResolution(FileReader& reader, uint64_t position, uint32_t length)
{
    unsigned char chunk[4 + 9 + 4] = {};
    if (length != 9 || !ReadBytes(reader, position + 4, chunk, sizeof chunk) ||
        Crc32(chunk, 13) != FromBytes(chunk + 13, 4, true) || chunk[12] != 1)
        return {};
    return InRange(FromBytes(chunk + 4, 4, true) * kMetresPerInch,
                   FromBytes(chunk + 8, 4, true) * kMetresPerInch);
}

bool IsChunk(const unsigned char* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// Walks the chunks up to the image data, which a pHYs chunk must come before.
ImageResolution WalkPng(FileReader& reader)
{
    unsigned char signature[sizeof kPngSignature] = {};
    if (!ReadBytes(reader, 0, signature, sizeof signature) ||
        std::memcmp(signature, kPngSignature, sizeof signature) != 0)
        return {};
    uint64_t position = sizeof kPngSignature;
    for (;;) {
        unsigned char header[8] = {};
        if (!ReadBytes(reader, position, header, sizeof header))
            return {};
        const uint32_t length = FromBytes(header, 4, true);
        if (length > 0x7FFFFFFFu || IsChunk(header + 4, "IDAT") || IsChunk(header + 4, "IEND"))
            return {};
        if (IsChunk(header + 4, "pHYs"))
            return PhysResolution(reader, position, length);
        position += 12 + uint64_t(length);
    }
}

ImageResolution WalkTiff(FileReader& reader, unsigned frameIndex)
{
    TiffView tiff{reader, 0, reader.access.m_FileLen};
    return TiffPageResolution(tiff, frameIndex);
}

}  // namespace

ImageResolution ReadJpegResolution(const FPDF_FILEACCESS& fileAccess)
{
    if (fileAccess.m_GetBlock == nullptr)
        return {};
    return WalkJpeg(fileAccess);
}

ImageResolution ReadPngResolution(const FPDF_FILEACCESS& fileAccess)
{
    if (fileAccess.m_GetBlock == nullptr)
        return {};
    FileReader reader{fileAccess, {}};
    return WalkPng(reader);
}

ImageResolution ReadTiffResolution(const FPDF_FILEACCESS& fileAccess, unsigned frameIndex)
{
    if (fileAccess.m_GetBlock == nullptr)
        return {};
    FileReader reader{fileAccess, {}};
    return WalkTiff(reader, frameIndex);
}

ImageResolution ReadImageResolution(const FPDF_FILEACCESS& fileAccess, unsigned frameIndex)
{
    if (fileAccess.m_GetBlock == nullptr)
        return {};
    FileReader reader{fileAccess, {}};
    unsigned char signature[4] = {};
    if (!ReadBytes(reader, 0, signature, sizeof signature))
        return {};
    if (signature[0] == 0xFF && signature[1] == 0xD8)
        return WalkJpeg(fileAccess);
    if (std::memcmp(signature, kPngSignature, sizeof signature) == 0)
        return WalkPng(reader);
    if (std::memcmp(signature, "II*\0", 4) == 0 || std::memcmp(signature, "MM\0*", 4) == 0)
        return WalkTiff(reader, frameIndex);
    return {};
}

ImageResolution ReadImageResolution(const unsigned char* data, size_t size, unsigned frameIndex)
{
    if (data == nullptr || size > UINT32_MAX)
        return {};
    const MemorySpan span{data, size};
    return ReadImageResolution(MemorySpanAccess(span), frameIndex);
}

PointSize ImagePointSize(unsigned width, unsigned height, const ImageResolution& resolution)
{
    const ImageResolution usable =
        resolution.stated ? InRange(resolution.xDpi, resolution.yDpi) : ImageResolution{};
    if (!usable.stated)
        return {double(width), double(height)};
    return {width * kPointsPerInch / usable.xDpi, height * kPointsPerInch / usable.yDpi};
}
