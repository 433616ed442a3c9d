#pragma once
// Builders of JPEG and TIFF bytes for the tests of the readers.
#include <cstdint>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& out, unsigned value, bool bigEndian)
{
    const unsigned char high = (value >> 8) & 0xFF;
    const unsigned char low = value & 0xFF;
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

inline void Put32(Bytes& out, uint32_t value, bool bigEndian)
{
    Put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    Put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

inline Bytes Cut(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// A marker segment: the marker, a length field that counts itself, the payload.
inline Bytes Segment(unsigned char marker, const Bytes& payload)
{
    Bytes out = {0xFF, marker};
    Put16(out, unsigned(payload.size() + 2), true);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// SOI and the parts after it.
inline Bytes Jpeg(const std::vector<Bytes>& parts)
{
    Bytes out = {0xFF, 0xD8};
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
