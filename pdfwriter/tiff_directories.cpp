/*
 * Reads TIFF headers, directories and their entries through three layers. ReadBlockBytes serves
 * small reads from one cached block of the file, ReadTiffBytes and ReadTiffNumber confine them to
 * the structure and apply its byte order, and the directory functions build on those.
 * OpenTiffStructure has to succeed first, since it sets the bounds, byte order and field sizes the
 * rest rely on. The cached block and its failure flag live in the TiffStructure, so one failed
 * read ends all later reading through it.
 */
#include "pdfwriter/tiff_directories.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

constexpr uint32_t kReadBlockSize = 4096;

// position must lie below m_FileLen, or the subtraction for the size wraps; ReadBlockBytes checks
// this first. The block starts at position itself, not at a multiple of 4096, and is shorter near
// the end: position 9000 of a 10000-byte file loads 1000 bytes.
bool LoadBlock(BlockReader& reader, uint64_t position)
{
    const FPDF_FILEACCESS& access = *reader.access;
    const uint64_t size = std::min<uint64_t>(kReadBlockSize, access.m_FileLen - position);
    reader.block.resize(size_t(size));
    reader.blockStart = position;
    if (access.m_GetBlock(access.m_Param, uint32_t(position), reader.block.data(),
                          uint32_t(size)) == 0) {
        // An empty block matches no position, so bytes of a failed read are never served.
        reader.block.clear();
        reader.failed = true;
    }
    return !reader.failed;
}

// The bytes a value of each type takes (TIFF 6.0 and BigTIFF); 0 for unknown types.
constexpr unsigned char kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};

// The sizes of a directory's parts: its entry count, each entry, an offset (the link
// to the next directory, an entry's value field).
size_t CountSize(const TiffStructure& tiff)
{
    return tiff.bigTiff ? 8 : 2;
}

// Tag and type take 2 bytes each, then come a count and a value field of 4 bytes each (12 in all)
// or 8 bytes each (20).
uint64_t EntrySize(const TiffStructure& tiff)
{
    return tiff.bigTiff ? 20 : 12;
}

size_t OffsetSize(const TiffStructure& tiff)
{
    return tiff.bigTiff ? 8 : 4;
}

// How a walk of the chain went: the directories it met, the offset of the last, and
// the offset of the link that named a directory met before, or 0.
struct ChainWalk {
    unsigned count = 0;
    uint64_t last = 0;
    uint64_t linkBack = 0;
};

// Follows the chain for at most limit directories, by the rule the header gives.
ChainWalk WalkChain(TiffStructure& tiff, unsigned limit)
{
    ChainWalk walk;
    std::unordered_set<uint64_t> met;
    uint64_t directory = tiff.firstDirectory;
    uint64_t link = 0;
    uint64_t entryCount = 0;
    while (walk.count < limit && directory != 0) {
        // A link back would otherwise repeat the same directories until limit.
        if (!met.insert(directory).second) {
            walk.linkBack = link;
            break;
        }
        if (!ReadTiffDirectory(tiff, directory, entryCount))
            break;
        walk.last = directory;
        ++walk.count;
        // The link follows the last entry: a classic directory at 8 with 3 entries has it at 8 + 2
        // + 36 = 46. If it cannot be read, the directory just counted still stands.
        link = directory + CountSize(tiff) + entryCount * EntrySize(tiff);
        if (!ReadTiffNumber(tiff, link, OffsetSize(tiff), directory))
            break;
    }
    return walk;
}

}  // namespace

bool ReadBlockBytes(BlockReader& reader, uint64_t position, unsigned char* out, size_t size)
{
    const uint64_t fileLength = reader.access->m_FileLen;
    // Testing size first keeps fileLength - size from wrapping below zero.
    if (reader.failed || size > fileLength || position > fileLength - size)
        return false;
    while (size > 0) {
        const bool inBlock = position >= reader.blockStart &&
                             position - reader.blockStart < reader.block.size();
        if (!inBlock && !LoadBlock(reader, position))
            return false;
        const size_t offset = size_t(position - reader.blockStart);
        // A read may span blocks: 8 bytes at 4092, with a block covering 0 to 4095, take 4 bytes
        // from it and 4 from a new block at 4096.
        const size_t count = std::min(size, reader.block.size() - offset);
        std::memcpy(out, reader.block.data() + offset, count);
        out += count;
        position += count;
        size -= count;
    }
    return true;
}

bool OpenTiffStructure(const FPDF_FILEACCESS& access, uint64_t base, uint64_t length,
                       TiffStructure& tiff)
{
    // Also drops any cached block and failure left from an earlier use of tiff.
    tiff = TiffStructure{};
    tiff.reader.access = &access;
    if (access.m_GetBlock == nullptr || base > access.m_FileLen ||
        length > access.m_FileLen - base)
        return false;
    tiff.base = base;
    tiff.length = length;
    unsigned char order[2] = {};
    if (!ReadTiffBytes(tiff, 0, order, 2) || order[0] != order[1] ||
        (order[0] != 'I' && order[0] != 'M'))
        return false;
    tiff.bigEndian = order[0] == 'M';
    uint64_t version = 0;
    if (!ReadTiffNumber(tiff, 2, 2, version))
        return false;
    if (version == 42)
        return ReadTiffNumber(tiff, 4, 4, tiff.firstDirectory);
    uint64_t offsetSize = 0;
    uint64_t reserved = 0;
    tiff.bigTiff = true;
    return version == 43 && ReadTiffNumber(tiff, 4, 2, offsetSize) && offsetSize == 8 &&
           ReadTiffNumber(tiff, 6, 2, reserved) && reserved == 0 &&
           ReadTiffNumber(tiff, 8, 8, tiff.firstDirectory);
}

bool ReadTiffBytes(TiffStructure& tiff, uint64_t offset, unsigned char* out, size_t size)
{
    return offset <= tiff.length && tiff.length - offset >= size &&
           ReadBlockBytes(tiff.reader, tiff.base + offset, out, size);
}

bool ReadTiffNumber(TiffStructure& tiff, uint64_t offset, size_t size, uint64_t& value)
{
    unsigned char bytes[8] = {};
    if (size == 0 || size > sizeof bytes || !ReadTiffBytes(tiff, offset, bytes, size))
        return false;
    value = 0;
    // Takes the most significant byte first: the little-endian bytes 2A 00 give 0, then 0x2A, so
    // 42.
    for (size_t index = 0; index < size; ++index)
        value = (value << 8) | (tiff.bigEndian ? bytes[index] : bytes[size - 1 - index]);
    return true;
}

bool ReadTiffDirectory(TiffStructure& tiff, uint64_t directory, uint64_t& entryCount)
{
    if (directory == 0 || !ReadTiffNumber(tiff, directory, CountSize(tiff), entryCount))
        return false;
    const uint64_t entries = directory + CountSize(tiff);
    // Dividing the room left avoids overflow from a huge 8-byte count. With length 100 and a
    // classic directory at 8, 90 bytes remain, so at most 7 entries pass. The link field is not
    // part of this check.
    return entries <= tiff.length &&
           entryCount <= (tiff.length - entries) / EntrySize(tiff);
}

bool ReadTiffEntry(TiffStructure& tiff, uint64_t directory, uint64_t index, TiffEntry& entry)
{
    const uint64_t start = directory + CountSize(tiff) + index * EntrySize(tiff);
    uint64_t tag = 0;
    uint64_t type = 0;
    if (!ReadTiffNumber(tiff, start, 2, tag) || !ReadTiffNumber(tiff, start + 2, 2, type) ||
        !ReadTiffNumber(tiff, start + 4, OffsetSize(tiff), entry.count))
        return false;
    entry.tag = unsigned(tag);
    entry.type = unsigned(type);
    entry.valueField = start + 4 + OffsetSize(tiff);
    return true;
}

// Scans from the start without relying on tag order. On false, entry may hold the last one read.
bool FindTiffEntry(TiffStructure& tiff, uint64_t directory, unsigned tag, TiffEntry& entry)
{
    uint64_t entryCount = 0;
    if (!ReadTiffDirectory(tiff, directory, entryCount))
        return false;
    for (uint64_t index = 0; index < entryCount; ++index) {
        if (!ReadTiffEntry(tiff, directory, index, entry))
            return false;
        if (entry.tag == tag)
            return true;
    }
    return false;
}

bool FindTiffValues(TiffStructure& tiff, const TiffEntry& entry, uint64_t& offset)
{
    const uint64_t typeSize = entry.type < sizeof kTypeSizes ? kTypeSizes[entry.type] : 0;
    // Bounding the count first keeps the product below from overflowing.
    if (typeSize == 0 || entry.count > tiff.length / typeSize)
        return false;
    const uint64_t size = typeSize * entry.count;
    offset = entry.valueField;
    // One 8-byte RATIONAL lies at an offset in a classic TIFF but in the value field itself in a
    // BigTIFF.
    if (size > OffsetSize(tiff) && !ReadTiffNumber(tiff, entry.valueField, OffsetSize(tiff), offset))
        return false;
    return offset <= tiff.length && tiff.length - offset >= size;
}

bool FindTiffDirectory(TiffStructure& tiff, unsigned index, uint64_t& directory)
{
    // Also keeps index + 1 from wrapping to 0.
    if (index >= kMaxTiffDirectories)
        return false;
    const ChainWalk walk = WalkChain(tiff, index + 1);
    directory = walk.last;
    // A shorter chain leaves its last directory in directory, so the result counts only on true.
    return walk.count == index + 1;
}

unsigned CountTiffDirectories(TiffStructure& tiff)
{
    return WalkChain(tiff, kMaxTiffDirectories).count;
}

bool FindTiffLinkBack(TiffStructure& tiff, uint64_t& linkField)
{
    linkField = WalkChain(tiff, kMaxTiffDirectories).linkBack;
    // 0 can stand for no link back because a real link field lies after a directory at a nonzero
    // offset.
    return linkField != 0;
}

size_t TiffOffsetSize(const TiffStructure& tiff)
{
    return OffsetSize(tiff);
}

unsigned CountTiffPages(const FPDF_FILEACCESS& access)
{
    TiffStructure tiff;
    if (!OpenTiffStructure(access, 0, access.m_FileLen, tiff))
        return 0;
    return CountTiffDirectories(tiff);
}
