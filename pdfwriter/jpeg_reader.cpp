#include "pdfwriter/jpeg_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kBlockSize = 64 * 1024;

// The file is read front to back into bytes as far as the parser needs it, so the
// header of something that is no JPEG costs one block, and a JPEG is read once.
struct JpegSource {
    const FPDF_FILEACCESS& access;
    std::vector<unsigned char>& bytes;
    bool readFailed = false;
    uint64_t examined = 0;   // the end of the bytes the walk has asked for
};

// Makes the first end bytes available. False when end lies past the file or a
// read fails; no block is ever asked for beyond m_FileLen.
bool Fill(JpegSource& source, uint64_t end)
{
    if (end > source.access.m_FileLen || source.readFailed)
        return false;
    if (end > source.examined)
        source.examined = end;
    while (source.bytes.size() < end) {
        const uint32_t position = static_cast<uint32_t>(source.bytes.size());
        const uint32_t size = std::min(kBlockSize, source.access.m_FileLen - position);
        source.bytes.resize(static_cast<size_t>(position) + size);
        if (source.access.m_GetBlock(source.access.m_Param, position,
                                     source.bytes.data() + position, size) == 0) {
            source.readFailed = true;
            return false;
        }
    }
    return true;
}

unsigned ReadUint16(const std::vector<unsigned char>& bytes, uint64_t position)
{
    return (unsigned(bytes[position]) << 8) | bytes[position + 1];
}

enum class MarkerKind { supportedFrame, unsupportedFrame, standalone, segment };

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
    // SOI, EOI, SOS, RSTn, TEM and the invalid 0x00 carry no length we could skip by.
    case 0x00: case 0x01: case 0xD8: case 0xD9: case 0xDA:
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD7:
        return MarkerKind::standalone;
    default:
        return MarkerKind::segment;
    }
}

// The frame header after its marker, at position (its length field).
bool ReadFrame(JpegSource& source, uint64_t position, unsigned length, JpegInfo& info)
{
    if (length < 8 || !Fill(source, position + 8))
        return false;
    const std::vector<unsigned char>& bytes = source.bytes;
    const unsigned precision = bytes[position + 2];
    info.height = static_cast<int>(ReadUint16(bytes, position + 3));
    info.width = static_cast<int>(ReadUint16(bytes, position + 5));
    info.components = bytes[position + 7];
    if (precision != 8 || info.width == 0 || info.height == 0)
        return false;
    if (info.components != 1 && info.components != 3 && info.components != 4)
        return false;
    // A frame header whose length disagrees with its component count is refused by
    // libjpeg-based readers.
    return length == 8u + 3u * unsigned(info.components) && Fill(source, position + length);
}

bool IsAdobeSegment(JpegSource& source, uint64_t position, unsigned length)
{
    // Readers take the marker only when its 12 data bytes are all there.
    return length >= 2 + 12 && Fill(source, position + 2 + 12) &&
           std::memcmp(source.bytes.data() + position + 2, "Adobe", 5) == 0;
}

// Walks the markers from SOI up to the scan. The frame header decides; an APP14
// marker may come before or after it, so the walk goes on to SOS when it can.
bool ParseHeader(JpegSource& source, JpegInfo& info)
{
    if (!Fill(source, 2) || source.bytes[0] != 0xFF || source.bytes[1] != 0xD8)
        return false;
    bool haveFrame = false;
    uint64_t position = 2;
    for (;;) {
        if (!Fill(source, position + 1) || source.bytes[position] != 0xFF)
            return haveFrame;
        while (source.bytes[position] == 0xFF) {   // fill bytes before the marker code
            ++position;
            if (!Fill(source, position + 1))
                return haveFrame;
        }
        const unsigned char marker = source.bytes[position++];
        const MarkerKind kind = ClassifyMarker(marker);
        if (kind == MarkerKind::standalone || kind == MarkerKind::unsupportedFrame)
            return haveFrame;
        if (!Fill(source, position + 2))
            return haveFrame;
        const unsigned length = ReadUint16(source.bytes, position);
        if (length < 2)
            return haveFrame;
        if (kind == MarkerKind::supportedFrame) {
            if (haveFrame || !ReadFrame(source, position, length, info))
                return haveFrame;
            haveFrame = true;
        } else if (marker == 0xEE && IsAdobeSegment(source, position, length)) {
            info.adobe = true;
        }
        position += length;
    }
}

}  // namespace

bool ReadJpegHeader(const FPDF_FILEACCESS& fileAccess, std::vector<unsigned char>& header,
                    JpegInfo& info)
{
    header.clear();
    info = JpegInfo{};
    if (fileAccess.m_GetBlock == nullptr)
        return false;
    JpegSource source{fileAccess, header};
    const bool accepted = ParseHeader(source, info) && !source.readFailed;
    info.headerLength = static_cast<uint32_t>(source.examined);
    return accepted;
}

bool ReadJpegFile(const FPDF_FILEACCESS& fileAccess, std::vector<unsigned char>& bytes,
                  JpegInfo& info)
{
    if (!ReadJpegHeader(fileAccess, bytes, info))
        return false;
    JpegSource source{fileAccess, bytes};
    bytes.reserve(fileAccess.m_FileLen);
    return Fill(source, fileAccess.m_FileLen);
}

uint64_t HashJpegBytes(uint64_t hash, const unsigned char* bytes, size_t size)
{
    for (size_t index = 0; index < size; ++index) {
        hash ^= bytes[index];
        hash *= 1099511628211ull;
    }
    return hash;
}
