#pragma once
// TIFF files made byte by byte with the links between their directories set by hand:
// pages of 8-bit grey, uncompressed, each of one level, in either byte order, classic
// or BigTIFF. Portable C++17, for the host and the Windows tests alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CraftedPage {
    unsigned width;
    unsigned height;
    unsigned char grey;
};

// Where a directory's link to the next one points.
constexpr int kLinkEnd = -1;       // 0: the chain ends
constexpr int kLinkPastEnd = -2;   // an offset past the end of the file

struct CraftedTiff {
    bool bigEndian = false;
    bool bigTiff = false;
    std::vector<CraftedPage> pages;
    // For each page, the page whose directory its link names, or one of the two above.
    std::vector<int> links;
};

namespace crafted_tiff {

inline void Put(std::vector<unsigned char>& bytes, size_t at, uint64_t value, size_t size,
                bool bigEndian)
{
    for (size_t index = 0; index < size; ++index) {
        const size_t shift = 8 * (bigEndian ? size - 1 - index : index);
        bytes[at + index] = static_cast<unsigned char>(value >> shift);
    }
}

struct Entry {
    unsigned tag;
    unsigned type;   // 3 SHORT, 4 LONG
    uint64_t value;
};

}  // namespace crafted_tiff

// The file's bytes: the header, then each page's pixels followed by its directory.
inline std::vector<unsigned char> MakeCraftedTiff(const CraftedTiff& tiff)
{
    using crafted_tiff::Entry;
    using crafted_tiff::Put;
    const bool big = tiff.bigEndian;
    const size_t offsetSize = tiff.bigTiff ? 8 : 4;
    const size_t countSize = tiff.bigTiff ? 8 : 2;
    const size_t entrySize = tiff.bigTiff ? 20 : 12;
    std::vector<unsigned char> bytes(tiff.bigTiff ? 16 : 8, 0);
    bytes[0] = bytes[1] = big ? 'M' : 'I';
    Put(bytes, 2, tiff.bigTiff ? 43 : 42, 2, big);
    if (tiff.bigTiff)
        Put(bytes, 4, 8, 2, big);
    std::vector<size_t> directories;
    std::vector<size_t> linkFields;
    for (const CraftedPage& page : tiff.pages) {
        const size_t pixels = bytes.size();
        bytes.resize(pixels + size_t(page.width) * page.height, page.grey);
        bytes.resize((bytes.size() + 1) & ~size_t(1), 0);   // directories start on a word
        const Entry entries[] = {
            {256, 4, page.width}, {257, 4, page.height}, {258, 3, 8}, {259, 3, 1},
            {262, 3, 1},          {273, 4, pixels},      {277, 3, 1}, {278, 4, page.height},
            {279, 4, uint64_t(page.width) * page.height},
        };
        const size_t directory = bytes.size();
        const size_t count = sizeof entries / sizeof entries[0];
        bytes.resize(directory + countSize + count * entrySize + offsetSize, 0);
        Put(bytes, directory, count, countSize, big);
        for (size_t index = 0; index < count; ++index) {
            const size_t at = directory + countSize + index * entrySize;
            Put(bytes, at, entries[index].tag, 2, big);
            Put(bytes, at + 2, entries[index].type, 2, big);
            Put(bytes, at + 4, 1, offsetSize, big);
            // A value sits at the start of its field.
            Put(bytes, at + 4 + offsetSize, entries[index].value, entries[index].type == 3 ? 2 : 4, big);
        }
        directories.push_back(directory);
        linkFields.push_back(bytes.size() - offsetSize);
    }
    Put(bytes, tiff.bigTiff ? 8 : 4, directories.empty() ? 0 : directories[0], offsetSize, big);
    for (size_t page = 0; page < linkFields.size(); ++page) {
        const int link = page < tiff.links.size() ? tiff.links[page] : kLinkEnd;
        const uint64_t target = link == kLinkEnd       ? 0
                                : link == kLinkPastEnd ? bytes.size() + 64
                                                       : directories[size_t(link)];
        Put(bytes, linkFields[page], target, offsetSize, big);
    }
    return bytes;
}

// The chains the tests try, in both byte orders: each with the pages it holds.
struct CraftedChain {
    const char* name;      // a file name without its extension
    std::vector<int> links;
    unsigned pages;        // the pages the file holds, each once
};

inline const std::vector<CraftedChain>& CraftedChains()
{
    static const std::vector<CraftedChain> chains = {
        {"loop", {1, 0}, 2},             // the second page links back to the first
        {"self", {0}, 1},                // the only page links to itself
        {"back", {1, 2, 1}, 3},          // the third links to the second
        {"past", {1, kLinkPastEnd}, 2},  // the second links past the end of the file
        {"plain", {1, 2, kLinkEnd}, 3},  // a normal three-page file
    };
    return chains;
}

// The grey of page index of a chain's file: each page of every file its own.
inline unsigned char CraftedGrey(size_t chain, size_t page)
{
    return static_cast<unsigned char>(20 + 40 * page + 7 * chain);
}

// The chain's file: pages of a width of their own (40 + 10 * page pixels) and grey.
inline std::vector<unsigned char> MakeChainFile(size_t chain, bool bigEndian, bool bigTiff = false)
{
    const CraftedChain& row = CraftedChains()[chain];
    CraftedTiff tiff;
    tiff.bigEndian = bigEndian;
    tiff.bigTiff = bigTiff;
    tiff.links = row.links;
    for (size_t page = 0; page < row.links.size(); ++page)
        tiff.pages.push_back({unsigned(40 + 10 * page), 30, CraftedGrey(chain, page)});
    return MakeCraftedTiff(tiff);
}

// "loop_le.tif", "loop_be.tif": the file name of a chain in a byte order.
inline std::string ChainFileName(size_t chain, bool bigEndian)
{
    return std::string(CraftedChains()[chain].name) + (bigEndian ? "_be.tif" : "_le.tif");
}
