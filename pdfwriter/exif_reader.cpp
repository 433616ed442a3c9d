#include "pdfwriter/exif_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

// Reads the file in blocks through m_GetBlock, never past m_FileLen, so the walk
// over a header costs a call or two however many bytes it looks at.
struct BlockReader {
    const FPDF_FILEACCESS& access;
    std::vector<unsigned char> block;
    uint64_t blockStart = 0;
    bool failed = false;
};

constexpr uint32_t kBlockSize = 4096;

bool ByteAt(BlockReader& reader, uint64_t position, unsigned char& byte)
{
    if (position >= reader.access.m_FileLen || reader.failed)
        return false;
    if (position < reader.blockStart || position - reader.blockStart >= reader.block.size()) {
        const uint32_t start = uint32_t(position);
        const uint32_t size = std::min(kBlockSize, reader.access.m_FileLen - start);
        reader.block.resize(size);
        reader.blockStart = start;
        if (reader.access.m_GetBlock(reader.access.m_Param, start, reader.block.data(), size) ==
            0) {
            reader.block.clear();
            reader.failed = true;
            return false;
        }
    }
    byte = reader.block[size_t(position - reader.blockStart)];
    return true;
}

bool CopyBytes(BlockReader& reader, uint64_t position, unsigned char* out, size_t size)
{
    for (size_t index = 0; index < size; ++index) {
        if (!ByteAt(reader, position + index, out[index]))
            return false;
    }
    return true;
}

// SOS ends the header; SOI, EOI, RSTn, TEM and 0x00 carry no length to skip by.
bool EndsHeader(unsigned char marker)
{
    return marker == 0xDA || marker == 0xD8 || marker == 0xD9 || marker == 0x00 ||
           marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The orientation of the APP1 segment whose payload of payloadLength bytes starts at
// position, or 0 when it is no Exif segment and the walk goes on.
int SegmentOrientation(BlockReader& reader, uint64_t position, unsigned payloadLength)
{
    unsigned char header[sizeof kExifHeader] = {};
    if (payloadLength < sizeof header || !CopyBytes(reader, position, header, sizeof header) ||
        std::memcmp(header, kExifHeader, sizeof header) != 0)
        return 0;
    std::vector<unsigned char> payload(payloadLength);
    if (!CopyBytes(reader, position, payload.data(), payload.size()))
        return 1;
    return ReadExifOrientation(payload.data(), payload.size());
}

int WalkMarkers(BlockReader& reader)
{
    unsigned char soi[2] = {};
    if (!CopyBytes(reader, 0, soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8)
        return 1;
    uint64_t position = 2;
    for (;;) {
        unsigned char byte = 0;
        if (!ByteAt(reader, position, byte) || byte != 0xFF)
            return 1;
        while (byte == 0xFF) {   // fill bytes before the marker code
            if (!ByteAt(reader, ++position, byte))
                return 1;
        }
        ++position;
        unsigned char lengthBytes[2] = {};
        if (EndsHeader(byte) || !CopyBytes(reader, position, lengthBytes, 2))
            return 1;
        const unsigned length = (unsigned(lengthBytes[0]) << 8) | lengthBytes[1];
        if (length < 2)
            return 1;
        if (byte == 0xE1) {
            const int orientation = SegmentOrientation(reader, position + 2, length - 2);
            if (orientation != 0)
                return orientation;
        }
        position += length;
    }
}

struct MemoryFile {
    const unsigned char* data;
    size_t size;
};

int ReadMemoryBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    const MemoryFile& file = *static_cast<const MemoryFile*>(param);
    if (uint64_t(position) + size > file.size)
        return 0;
    std::memcpy(buffer, file.data + position, size);
    return 1;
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
    BlockReader reader{fileAccess, {}};
    return WalkMarkers(reader);
}

int ReadJpegOrientation(const unsigned char* data, size_t size)
{
    if (data == nullptr)
        return 1;
    MemoryFile file{data, size};
    // The header sits at the front; a longer buffer is walked in its first 4 GiB.
    const uint32_t length = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
    FPDF_FILEACCESS access{length, ReadMemoryBlock, &file};
    return ReadJpegOrientation(access);
}
