#include "pdfwriter/jpeg_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pdfwriter/jpeg_markers.h"

namespace {

enum class MarkerKind { supportedFrame, unsupportedFrame, other };

MarkerKind ClassifyMarker(unsigned char marker)
{
    switch (marker) {
    case 0xC0: case 0xC1: case 0xC2:
        return MarkerKind::supportedFrame;
    // Lossless, hierarchical and arithmetic-coded frames, DHP and EXP: DCTDecode
    // readers do not all show them.
    case 0xC3: case 0xC5: case 0xC6: case 0xC7: case 0xC9: case 0xCA: case 0xCB:
    case 0xCD: case 0xCE: case 0xCF: case 0xDE: case 0xDF:
        return MarkerKind::unsupportedFrame;
    default:
        return MarkerKind::other;
    }
}

// Each component's sampling factors, as the frame header gives them.
struct FrameSampling {
    unsigned horizontal[4] = {};
    unsigned vertical[4] = {};
};

void ReadSampling(const JpegSource& source, uint64_t position, int components,
                  FrameSampling& sampling)
{
    for (int index = 0; index < components; ++index) {
        const unsigned factors = *JpegSourceAt(source, position + 8 + 3 * index + 1);
        sampling.horizontal[index] = factors >> 4;
        sampling.vertical[index] = factors & 0x0F;
    }
}

// The frame header after its marker, at position (its length field).
bool ReadFrame(JpegSource& source, uint64_t position, unsigned length, JpegInfo& info,
               FrameSampling& sampling)
{
    if (length < 8 || !FillJpegSource(source, position, position + 8))
        return false;
    const unsigned precision = *JpegSourceAt(source, position + 2);
    info.height = static_cast<int>(ReadJpegUint16(source, position + 3));
    info.width = static_cast<int>(ReadJpegUint16(source, position + 5));
    info.components = *JpegSourceAt(source, position + 7);
    if (precision != 8 || info.width == 0 || info.height == 0)
        return false;
    if (info.components != 1 && info.components != 3 && info.components != 4)
        return false;
    // A frame header whose length disagrees with its component count is refused by
    // libjpeg-based readers.
    if (length != 8u + 3u * unsigned(info.components) ||
        !FillJpegSource(source, position, position + length))
        return false;
    ReadSampling(source, position, info.components, sampling);
    return true;
}

bool IsAdobeSegment(JpegSource& source, uint64_t position, unsigned length)
{
    // Readers take the marker only when its 12 data bytes are all there.
    return length >= 2 + 12 && FillJpegSource(source, position, position + 2 + 12) &&
           std::memcmp(JpegSourceAt(source, position + 2), "Adobe", 5) == 0;
}

struct HeaderWalk {
    JpegSource& source;
    JpegInfo& info;
    FrameSampling sampling{};
    bool haveFrame = false;
    JpegWalkResult result{JpegWalkEnd::broken, 0};
};

// The frame header decides; an APP14 marker may come before or after it, so the
// walk goes on to SOS when it can.
bool VisitHeaderSegment(HeaderWalk& walk, const JpegSegment& segment)
{
    if (segment.length == 0)
        return false;
    const MarkerKind kind = ClassifyMarker(segment.marker);
    if (kind == MarkerKind::unsupportedFrame)
        return false;
    if (kind == MarkerKind::supportedFrame) {
        if (walk.haveFrame ||
            !ReadFrame(walk.source, segment.position, segment.length, walk.info, walk.sampling))
            return false;
        walk.haveFrame = true;
    } else if (segment.marker == 0xEE &&
               IsAdobeSegment(walk.source, segment.position, segment.length)) {
        walk.info.adobe = true;
    }
    return true;
}

// Walks the header of source into walk.info; true when it holds a frame we embed.
bool WalkHeader(HeaderWalk& walk)
{
    walk.info = JpegInfo{};
    if (walk.source.access.m_GetBlock == nullptr)
        return false;
    walk.result = WalkJpegHeader(walk.source, [&walk](const JpegSegment& segment) {
        return VisitHeaderSegment(walk, segment);
    });
    walk.info.headerLength = static_cast<uint32_t>(walk.source.examined);
    return walk.haveFrame && !walk.source.readFailed;
}

uint64_t CeilDivide(uint64_t dividend, uint64_t divisor)
{
    return (dividend + divisor - 1) / divisor;
}

// The 8 x 8 blocks of all components of the frame, each component's size scaled by
// its sampling factors against the largest; false for a factor outside 1 to 4.
bool CountFrameBlocks(const JpegInfo& info, const FrameSampling& sampling, uint64_t& blocks)
{
    unsigned largestHorizontal = 0;
    unsigned largestVertical = 0;
    for (int index = 0; index < info.components; ++index) {
        const unsigned horizontal = sampling.horizontal[index];
        const unsigned vertical = sampling.vertical[index];
        if (horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4)
            return false;
        largestHorizontal = std::max(largestHorizontal, horizontal);
        largestVertical = std::max(largestVertical, vertical);
    }
    blocks = 0;
    for (int index = 0; index < info.components; ++index) {
        const uint64_t width =
            CeilDivide(uint64_t(info.width) * sampling.horizontal[index], largestHorizontal);
        const uint64_t height =
            CeilDivide(uint64_t(info.height) * sampling.vertical[index], largestVertical);
        blocks += CeilDivide(width, 8) * CeilDivide(height, 8);
    }
    return true;
}

// A scan header at position (its length field): 1 to 4 components, as its length
// says. Sets position to its end.
bool SkipScanHeader(JpegSource& source, uint64_t& position)
{
    if (!FillJpegSource(source, position, position + 3))
        return false;
    const unsigned length = ReadJpegUint16(source, position);
    const unsigned components = *JpegSourceAt(source, position + 2);
    if (components < 1 || components > 4 || length != 6 + 2 * components)
        return false;
    position += length;
    return true;
}

// Tables, the restart interval, DNL, APPn and COM, and the markers without a length
// but SOI and EOI: what libjpeg takes between two scans of a Huffman-coded frame.
bool MayComeBetweenScans(unsigned char marker)
{
    switch (marker) {
    case 0xC4: case 0xDB: case 0xDC: case 0xDD: case 0xFE:
        return true;
    case 0xD8: case 0xD9:
        return false;
    default:
        return (marker >= 0xE0 && marker <= 0xEF) || JpegMarkerHasNoLength(marker);
    }
}

// From the first scan's header at position through EOI; sets end past the EOI
// marker and adds the scans' data bytes to dataBytes.
bool WalkScans(JpegSource& source, uint64_t position, uint64_t& dataBytes, uint64_t& end)
{
    for (;;) {
        if (!SkipScanHeader(source, position) ||
            !ScanJpegEntropyData(source, position, dataBytes))
            return false;
        bool atEoi = false;
        const JpegWalkResult walk =
            WalkJpegSegments(source, position, [&atEoi](const JpegSegment& segment) {
                atEoi = segment.marker == 0xD9;
                return !atEoi && MayComeBetweenScans(segment.marker);
            });
        if (atEoi) {
            end = walk.position;
            return true;
        }
        if (walk.end != JpegWalkEnd::scan)
            return false;
        position = walk.position;
    }
}

}  // namespace

bool ReadJpegHeader(const FPDF_FILEACCESS& fileAccess, std::vector<unsigned char>& header,
                    JpegInfo& info)
{
    header.clear();
    JpegSource source{fileAccess, header};
    HeaderWalk walk{source, info};
    return WalkHeader(walk);
}

bool ReadJpegFile(const FPDF_FILEACCESS& fileAccess, std::vector<unsigned char>& bytes,
                  JpegInfo& info)
{
    if (!ReadJpegHeader(fileAccess, bytes, info))
        return false;
    JpegSource source{fileAccess, bytes};
    bytes.reserve(fileAccess.m_FileLen);
    return FillJpegSource(source, 0, fileAccess.m_FileLen);
}

bool WalkWholeJpeg(const FPDF_FILEACCESS& fileAccess, JpegInfo& info, uint32_t& jpegLength)
{
    jpegLength = 0;
    std::vector<unsigned char> window;
    JpegSource source{fileAccess, window, false};
    HeaderWalk walk{source, info};
    uint64_t dataBytes = 0;
    uint64_t end = 0;
    uint64_t blocks = 0;
    // Every Huffman-coded block holds at least one bit of its DC coefficient.
    if (!WalkHeader(walk) || walk.result.end != JpegWalkEnd::scan ||
        !CountFrameBlocks(info, walk.sampling, blocks) ||
        !WalkScans(source, walk.result.position, dataBytes, end) || dataBytes * 8 < blocks) {
        info = JpegInfo{};
        return false;
    }
    jpegLength = static_cast<uint32_t>(end);
    return true;
}

uint64_t HashJpegBytes(uint64_t hash, const unsigned char* bytes, size_t size)
{
    for (size_t index = 0; index < size; ++index) {
        hash ^= bytes[index];
        hash *= 1099511628211ull;
    }
    return hash;
}
