#include "pdfwriter/resolution_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pdfwriter/jpeg_markers.h"
#include "pdfwriter/memory_access.h"
#include "pdfwriter/tiff_directories.h"

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;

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

constexpr unsigned kXResolutionTag = 0x011A;
constexpr unsigned kYResolutionTag = 0x011B;
constexpr unsigned kResolutionUnitTag = 0x0128;
constexpr unsigned kShortType = 3;
constexpr unsigned kRationalType = 5;

// A RATIONAL entry of count 1.
bool ReadRationalEntry(TiffStructure& tiff, const TiffEntry& entry, double& value)
{
    uint64_t offset = 0;
    uint64_t numerator = 0;
    uint64_t denominator = 0;
    if (entry.type != kRationalType || entry.count != 1 || !FindTiffValues(tiff, entry, offset) ||
        !ReadTiffNumber(tiff, offset, 4, numerator) ||
        !ReadTiffNumber(tiff, offset + 4, 4, denominator) || denominator == 0)
        return false;
    value = double(numerator) / double(denominator);
    return true;
}

// A SHORT entry of count 1: it sits in the first two bytes of the value field.
bool ReadShortEntry(TiffStructure& tiff, const TiffEntry& entry, uint64_t& value)
{
    return entry.type == kShortType && entry.count == 1 &&
           ReadTiffNumber(tiff, entry.valueField, 2, value);
}

// The resolution the directory states. The first entry of each tag counts, and a
// malformed one spoils the lot.
ImageResolution DirectoryResolution(TiffStructure& tiff, uint64_t directory)
{
    uint64_t entryCount = 0;
    if (!ReadTiffDirectory(tiff, directory, entryCount))
        return {};
    double x = 0.0;
    double y = 0.0;
    uint64_t unit = 2;   // inches, when the tag is absent
    bool haveX = false;
    bool haveY = false;
    bool haveUnit = false;
    for (uint64_t index = 0; index < entryCount; ++index) {
        TiffEntry entry;
        bool wellFormed = ReadTiffEntry(tiff, directory, index, entry);
        if (entry.tag == kXResolutionTag && !haveX)
            wellFormed = haveX = ReadRationalEntry(tiff, entry, x);
        else if (entry.tag == kYResolutionTag && !haveY)
            wellFormed = haveY = ReadRationalEntry(tiff, entry, y);
        else if (entry.tag == kResolutionUnitTag && !haveUnit)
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

// The directory of page frameIndex in the chain, which ends as the IFD reader rules.
ImageResolution TiffPageResolution(const FPDF_FILEACCESS& access, unsigned frameIndex)
{
    TiffStructure tiff;
    uint64_t directory = 0;
    if (!OpenTiffStructure(access, 0, access.m_FileLen, tiff) ||
        !FindTiffDirectory(tiff, frameIndex, directory))
        return {};
    return DirectoryResolution(tiff, directory);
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
    return TiffPageResolution(MemorySpanAccess(structure), 0);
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
ImageResolution PhysResolution(BlockReader& reader, uint64_t position, uint32_t length)
{
    unsigned char chunk[4 + 9 + 4] = {};
    if (length != 9 || !ReadBlockBytes(reader, position + 4, chunk, sizeof chunk) ||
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
ImageResolution WalkPng(BlockReader& reader)
{
    unsigned char signature[sizeof kPngSignature] = {};
    if (!ReadBlockBytes(reader, 0, signature, sizeof signature) ||
        std::memcmp(signature, kPngSignature, sizeof signature) != 0)
        return {};
    uint64_t position = sizeof kPngSignature;
    for (;;) {
        unsigned char header[8] = {};
        if (!ReadBlockBytes(reader, position, header, sizeof header))
            return {};
        const uint32_t length = FromBytes(header, 4, true);
        if (length > 0x7FFFFFFFu || IsChunk(header + 4, "IDAT") || IsChunk(header + 4, "IEND"))
            return {};
        if (IsChunk(header + 4, "pHYs"))
            return PhysResolution(reader, position, length);
        position += 12 + uint64_t(length);
    }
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
    BlockReader reader;
    reader.access = &fileAccess;
    return WalkPng(reader);
}

ImageResolution ReadTiffResolution(const FPDF_FILEACCESS& fileAccess, unsigned frameIndex)
{
    if (fileAccess.m_GetBlock == nullptr)
        return {};
    return TiffPageResolution(fileAccess, frameIndex);
}

ImageResolution ReadImageResolution(const FPDF_FILEACCESS& fileAccess, unsigned frameIndex)
{
    if (fileAccess.m_GetBlock == nullptr)
        return {};
    BlockReader reader;
    reader.access = &fileAccess;
    unsigned char signature[4] = {};
    if (!ReadBlockBytes(reader, 0, signature, sizeof signature))
        return {};
    if (signature[0] == 0xFF && signature[1] == 0xD8)
        return WalkJpeg(fileAccess);
    if (std::memcmp(signature, kPngSignature, sizeof signature) == 0)
        return WalkPng(reader);
    if (std::memcmp(signature, "II*\0", 4) == 0 || std::memcmp(signature, "MM\0*", 4) == 0 ||
        std::memcmp(signature, "II+\0", 4) == 0 || std::memcmp(signature, "MM\0+", 4) == 0)
        return TiffPageResolution(fileAccess, frameIndex);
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
