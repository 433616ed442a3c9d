#pragma once
// The directories (IFDs) of a TIFF structure, a TIFF file's or an Exif payload's, in
// either byte order, classic or BigTIFF: its header, a directory's entries and the
// chain of directories from the first. The one reader of TIFF directories, which the
// Exif, resolution and page readers share. A bounded reader of untrusted bytes;
// portable C++17.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdfwriter/pdf_writer.h"

// The most directories a chain gives, and so the most pages a TIFF has.
constexpr unsigned kMaxTiffDirectories = 65536;

// Random reads through m_GetBlock, a block at a time: a TIFF's directories and values
// may lie anywhere, often after the pixels. A walk over small fields costs a call or
// two; once a read has failed, every later one fails too. access must outlive it.
struct BlockReader {
    const FPDF_FILEACCESS* access = nullptr;
    std::vector<unsigned char> block;
    uint64_t blockStart = 0;
    bool failed = false;
};

// Copies the size bytes at position into out; false when any of them lies at or past
// m_FileLen or a read fails. Never asks m_GetBlock for more than 4 KiB at once.
bool ReadBlockBytes(BlockReader& reader, uint64_t position, unsigned char* out, size_t size);

// A TIFF structure: its offsets count from base, and nothing past base + length is
// part of it (an Exif payload ends with its segment).
struct TiffStructure {
    BlockReader reader;
    uint64_t base = 0;
    uint64_t length = 0;
    bool bigEndian = false;
    bool bigTiff = false;          // 8-byte counts and offsets, 20-byte entries
    uint64_t firstDirectory = 0;   // 0: none
};

// Reads the header of the structure at [base, base + length) of the file behind
// access: "II" or "MM", then 42 and a 4-byte offset of the first directory, or 43, 8,
// 0 and an 8-byte one (BigTIFF). False when it is no TIFF header or lies outside the file.
bool OpenTiffStructure(const FPDF_FILEACCESS& access, uint64_t base, uint64_t length,
                       TiffStructure& tiff);

// Copies the size bytes at offset into out; false when any lies outside the structure
// or a read fails.
bool ReadTiffBytes(TiffStructure& tiff, uint64_t offset, unsigned char* out, size_t size);
// The unsigned number of size bytes (1 to 8) at offset, in the structure's byte order.
bool ReadTiffNumber(TiffStructure& tiff, uint64_t offset, size_t size, uint64_t& value);

struct TiffEntry {
    unsigned tag = 0;
    unsigned type = 0;
    uint64_t count = 0;
    uint64_t valueField = 0;   // the offset of the entry's value-or-offset field
};

// The entry count of the directory at offset directory, when the count and the whole
// table of entries lie inside the structure; false otherwise (a count running past the
// end marks a broken directory) and for offset 0.
bool ReadTiffDirectory(TiffStructure& tiff, uint64_t directory, uint64_t& entryCount);
// Entry index of a directory that ReadTiffDirectory takes, index below its count.
bool ReadTiffEntry(TiffStructure& tiff, uint64_t directory, uint64_t index, TiffEntry& entry);
// The first entry with tag in the directory; false when there is none or the
// directory is broken.
bool FindTiffEntry(TiffStructure& tiff, uint64_t directory, unsigned tag, TiffEntry& entry);
// Where entry's values lie: its value field when they fit in it, else the offset the
// field holds. False for a type of unknown size or values not whole inside the structure.
bool FindTiffValues(TiffStructure& tiff, const TiffEntry& entry, uint64_t& offset);

// The chain of directories runs from the first along each directory's link to the next
// and ends before a link of 0, a link to a directory already met, a directory not whole
// inside the structure (ReadTiffDirectory), after a directory whose link cannot be
// read, and after kMaxTiffDirectories directories.
//
// Directory index (0 the first) of the chain; false when the chain ends before it.
bool FindTiffDirectory(TiffStructure& tiff, unsigned index, uint64_t& directory);
// The number of directories in the chain, 0 to kMaxTiffDirectories.
unsigned CountTiffDirectories(TiffStructure& tiff);

// Where the chain links back: the offset of the link field, in its last directory,
// that names a directory the chain met before. False when the chain ends otherwise.
bool FindTiffLinkBack(TiffStructure& tiff, uint64_t& linkField);
// The size of an offset, and so of a link field: 4 bytes, 8 in a BigTIFF.
size_t TiffOffsetSize(const TiffStructure& tiff);

// The pages of the TIFF file behind access: the directories of its chain. 0 when it
// is no TIFF or its first directory is broken. Never asks m_GetBlock for a byte at or
// past m_FileLen; stops at the first read that fails. May throw std::bad_alloc.
unsigned CountTiffPages(const FPDF_FILEACCESS& access);
