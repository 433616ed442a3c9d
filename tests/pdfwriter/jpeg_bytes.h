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

// A 12-byte IFD entry; a SHORT value goes into the first two bytes of its field.
inline void PutEntry(Bytes& out, unsigned tag, unsigned type, uint32_t count, uint32_t value,
                     bool bigEndian)
{
    Put16(out, tag, bigEndian);
    Put16(out, type, bigEndian);
    Put32(out, count, bigEndian);
    if (type == 3) {
        Put16(out, value, bigEndian);
        Put16(out, 0, bigEndian);
    } else {
        Put32(out, value, bigEndian);
    }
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
