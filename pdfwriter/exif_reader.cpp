#include "pdfwriter/exif_reader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "pdfwriter/jpeg_markers.h"
#include "pdfwriter/memory_access.h"

namespace {

constexpr unsigned char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kShortType = 3;
constexpr uint64_t kEntrySize = 12;

// The TIFF structure inside the payload; every offset in it counts from data.
struct TiffView {
    const unsigned char* data;
    uint64_t length;
    bool bigEndian;
};

bool Read16(const TiffView& tiff, uint64_t offset, unsigned& value)
{
    if (offset > tiff.length || tiff.length - offset < 2)
        return false;
    const unsigned char* bytes = tiff.data + offset;
    value = tiff.bigEndian ? (unsigned(bytes[0]) << 8) | bytes[1]
                           : (unsigned(bytes[1]) << 8) | bytes[0];
    return true;
}

bool Read32(const TiffView& tiff, uint64_t offset, uint32_t& value)
{
    unsigned first = 0;
    unsigned second = 0;
    if (!Read16(tiff, offset, first) || !Read16(tiff, offset + 2, second))
        return false;
    value = tiff.bigEndian ? (uint32_t(first) << 16) | second : (uint32_t(second) << 16) | first;
    return true;
}

// The orientation entry of the IFD at ifdOffset, or 1. The whole entry table must
// lie inside the payload: a count running past its end marks a broken IFD.
int FindOrientation(const TiffView& tiff, uint64_t ifdOffset)
{
    unsigned entryCount = 0;
    if (!Read16(tiff, ifdOffset, entryCount))
        return 1;
    const uint64_t entries = ifdOffset + 2;
    if (entries + entryCount * kEntrySize > tiff.length)
        return 1;
    for (unsigned index = 0; index < entryCount; ++index) {
        const uint64_t entry = entries + index * kEntrySize;
        unsigned tag = 0;
        unsigned type = 0;
        uint32_t count = 0;
        unsigned value = 0;
        Read16(tiff, entry, tag);
        if (tag != kOrientationTag)
            continue;
        Read16(tiff, entry + 2, type);
        Read32(tiff, entry + 4, count);
        // A SHORT sits in the first two bytes of the value field in either byte order.
        Read16(tiff, entry + 8, value);
        if (type != kShortType || count != 1 || value < 1 || value > 8)
            return 1;
        return int(value);
    }
    return 1;
}

// The first Exif APP1 payload met before SOS, whole in source.bytes from payload on:
// false when there is none. Other APP1 payloads (XMP) are stepped over.
bool FindExifPayload(JpegSource& source, uint64_t& payload, size_t& payloadLength)
{
    bool found = false;
    WalkJpegHeader(source, [&](const JpegSegment& segment) {
        if (segment.length == 0)
            return false;
        if (segment.marker != 0xE1 || segment.length - 2 < sizeof kExifHeader)
            return true;
        payload = segment.position + 2;
        if (!FillJpegSource(source, payload, payload + sizeof kExifHeader))
            return false;
        if (std::memcmp(JpegSourceAt(source, payload), kExifHeader, sizeof kExifHeader) != 0)
            return true;
        payloadLength = segment.length - 2;
        found = FillJpegSource(source, payload, payload + payloadLength);
        return false;
    });
    return found;
}

}  // namespace

int ReadExifOrientation(const unsigned char* segment, size_t length)
{
    if (segment == nullptr || length < sizeof kExifHeader ||
        std::memcmp(segment, kExifHeader, sizeof kExifHeader) != 0)
        return 1;
    TiffView tiff{segment + sizeof kExifHeader, length - sizeof kExifHeader, false};
    if (tiff.length < 8)
        return 1;
    if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
        tiff.bigEndian = true;
    else if (tiff.data[0] != 'I' || tiff.data[1] != 'I')
        return 1;
    unsigned magic = 0;
    uint32_t ifdOffset = 0;
    Read16(tiff, 2, magic);
    Read32(tiff, 4, ifdOffset);
    if (magic != 42)
        return 1;
    return FindOrientation(tiff, ifdOffset);
}

int ReadJpegOrientation(const FPDF_FILEACCESS& fileAccess)
{
    if (fileAccess.m_GetBlock == nullptr)
        return 1;
    std::vector<unsigned char> window;
    JpegSource source{fileAccess, window, false};
    uint64_t payload = 0;
    size_t payloadLength = 0;
    if (!FindExifPayload(source, payload, payloadLength))
        return 1;
    return ReadExifOrientation(JpegSourceAt(source, payload), payloadLength);
}

int ReadJpegOrientation(const unsigned char* data, size_t size)
{
    if (data == nullptr)
        return 1;
    // The header sits at the front; a longer buffer is walked in its first 4 GiB.
    const MemorySpan span{data, size};
    return ReadJpegOrientation(MemorySpanAccess(span));
}
