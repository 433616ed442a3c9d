#include "pdfwriter/jpeg_reader.h"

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

// The frame header after its marker, at position (its length field).
bool ReadFrame(JpegSource& source, uint64_t position, unsigned length, JpegInfo& info)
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
    return length == 8u + 3u * unsigned(info.components) &&
           FillJpegSource(source, position, position + length);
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
    bool haveFrame = false;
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
        if (walk.haveFrame || !ReadFrame(walk.source, segment.position, segment.length, walk.info))
            return false;
        walk.haveFrame = true;
    } else if (segment.marker == 0xEE &&
               IsAdobeSegment(walk.source, segment.position, segment.length)) {
        walk.info.adobe = true;
    }
    return true;
}

// Walks the header of source into info; true when it holds a frame we embed.
bool WalkHeader(JpegSource& source, JpegInfo& info)
{
    info = JpegInfo{};
    if (source.access.m_GetBlock == nullptr)
        return false;
    HeaderWalk walk{source, info};
    WalkJpegHeader(source, [&walk](const JpegSegment& segment) {
        return VisitHeaderSegment(walk, segment);
    });
    info.headerLength = static_cast<uint32_t>(source.examined);
    return walk.haveFrame && !source.readFailed;
}

}  // namespace

bool ReadJpegHeader(const FPDF_FILEACCESS& fileAccess, std::vector<unsigned char>& header,
                    JpegInfo& info)
{
    header.clear();
    JpegSource source{fileAccess, header};
    return WalkHeader(source, info);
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

uint64_t HashJpegBytes(uint64_t hash, const unsigned char* bytes, size_t size)
{
    for (size_t index = 0; index < size; ++index) {
        hash ^= bytes[index];
        hash *= 1099511628211ull;
    }
    return hash;
}
