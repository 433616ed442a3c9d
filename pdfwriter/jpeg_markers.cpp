#include "pdfwriter/jpeg_markers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBlockSize = 64 * 1024;
constexpr unsigned char kSoi = 0xD8;
constexpr unsigned char kEoi = 0xD9;
constexpr unsigned char kSos = 0xDA;
constexpr unsigned char kTem = 0x01;

uint64_t HeldEnd(const JpegSource& source)
{
    // One past the last held byte, as a file position; the next block is read from here.
    return source.bytesStart + source.bytes.size();
}

bool IsRestart(unsigned char marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// The first 0xFF of the size bytes, or size when there is none. Eight bytes at a time:
// Wine's memchr looks at one byte at a time, and the walk over a photo's entropy-coded
// data is mostly this search.
size_t FindMarkerByte(const unsigned char* bytes, size_t size)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t index = 0;
    for (; index + 8 <= size; index += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + index, 8);
        const uint64_t inverted = ~word;   // a 0xFF byte is a zero byte here
        if (((inverted - kOnes) & ~inverted & kHighBits) != 0)
            break;
    }
    while (index < size && bytes[index] != 0xFF)
        ++index;
    return index;
}

// A begin past what is held skips the bytes in between: a walk never reads a segment
// it steps over.
void DropBefore(JpegSource& source, uint64_t begin)
{
    // With bytes 0 to 65535 held, a begin of 70000 empties the window and the next read starts at
    // 70000.
    if (begin >= HeldEnd(source)) {
        source.bytes.clear();
    } else {
        const size_t dropped = size_t(begin - source.bytesStart);
        source.bytes.erase(source.bytes.begin(), source.bytes.begin() + dropped);
    }
    source.bytesStart = begin;
}

bool ReadNextBlock(JpegSource& source)
{
    // FillJpegSource calls this only while the held end is below an end within the file, so the
    // position fits 32 bits and size is at least 1. A file of 70000 bytes is read as 65536, then
    // 4464.
    const uint32_t position = uint32_t(HeldEnd(source));
    const uint32_t size = std::min(kBlockSize, source.access.m_FileLen - position);
    const size_t held = source.bytes.size();
    source.bytes.resize(held + size);
    if (source.access.m_GetBlock(source.access.m_Param, position, source.bytes.data() + held,
                                 size) == 0) {
        // Takes the unread room off again, so that HeldEnd counts only bytes really read.
        source.bytes.resize(held);
        source.readFailed = true;
        return false;
    }
    return true;
}

}  // namespace

bool FillJpegSource(JpegSource& source, uint64_t begin, uint64_t end)
{
    if (end > source.access.m_FileLen || source.readFailed || begin < source.bytesStart)
        return false;
    // Raised before reading, so it covers a range whose read then fails.
    source.examined = std::max(source.examined, end);
    if (end <= HeldEnd(source))
        return true;
    // Bytes are dropped only when more are needed; small steps inside a held block move nothing.
    if (!source.keepAll)
        DropBefore(source, begin);
    while (HeldEnd(source) < end) {
        if (!ReadNextBlock(source))
            return false;
    }
    return true;
}

unsigned ReadJpegUint16(const JpegSource& source, uint64_t position)
{
    // JPEG lengths are big-endian: 01 10 gives 272. Both bytes must have been filled.
    const unsigned char* bytes = JpegSourceAt(source, position);
    return (unsigned(bytes[0]) << 8) | bytes[1];
}

bool JpegMarkerHasNoLength(unsigned char marker)
{
    return marker == kSoi || marker == kEoi || marker == kTem || IsRestart(marker);
}

JpegWalkResult WalkJpegSegments(JpegSource& source, uint64_t position,
                                const JpegSegmentVisitor& visit)
{
    for (;;) {
        if (!FillJpegSource(source, position, position + 1) ||
            *JpegSourceAt(source, position) != 0xFF)
            return {JpegWalkEnd::broken, position};
        while (*JpegSourceAt(source, position) == 0xFF) {   // fill bytes before the code
            ++position;
            if (!FillJpegSource(source, position, position + 1))
                return {JpegWalkEnd::broken, position};
        }
        // From here on position lies after the marker code, where a length field would be.
        const unsigned char marker = *JpegSourceAt(source, position++);
        if (marker == kSos)
            return {JpegWalkEnd::scan, position};
        if (marker == 0x00)   // a stuffed zero belongs to entropy-coded data only
            return {JpegWalkEnd::broken, position};
        JpegSegment segment{marker, position, 0};
        if (!JpegMarkerHasNoLength(marker)) {
            if (!FillJpegSource(source, position, position + 2))
                return {JpegWalkEnd::broken, position};
            segment.length = ReadJpegUint16(source, position);
            // The length includes its own two bytes; a smaller one would put the next marker
            // inside the field.
            if (segment.length < 2)
                return {JpegWalkEnd::broken, position};
        }
        if (!visit(segment))
            return {JpegWalkEnd::stopped, position};
        // A length of 16 at position 4 leads to the next marker at 20; a marker without a length
        // is followed directly by the next.
        position += segment.length;
    }
}

JpegWalkResult WalkJpegHeader(JpegSource& source, const JpegSegmentVisitor& visit)
{
    if (!FillJpegSource(source, 0, 2) || *JpegSourceAt(source, 0) != 0xFF ||
        *JpegSourceAt(source, 1) != kSoi)
        return {JpegWalkEnd::broken, 0};
    return WalkJpegSegments(source, 2, visit);
}

bool ScanJpegEntropyData(JpegSource& source, uint64_t& position, uint64_t& dataBytes)
{
    for (;;) {
        if (!FillJpegSource(source, position, position + 1))
            return false;
        // Most of a scan is runs of bytes between 0xFF: searched, not stepped through.
        const unsigned char* start = JpegSourceAt(source, position);
        const size_t held = size_t(HeldEnd(source) - position);
        const size_t run = FindMarkerByte(start, held);
        dataBytes += run;
        position += run;
        if (run == held)
            continue;
        if (!FillJpegSource(source, position, position + 2))
            return false;
        const unsigned char next = *JpegSourceAt(source, position + 1);
        if (next == 0xFF) {   // a fill byte: the last 0xFF of a run decides
            ++position;
            continue;
        }
        if (next != 0x00 && !IsRestart(next))
            return true;
        if (next == 0x00)   // the 0xFF is data, the zero after it only keeps it from a marker
            ++dataBytes;
        position += 2;
    }
}
