#pragma once
// The crafted TIFF chains (crafted_tiff.h) as files, for the tests that drop them on
// the list and make PDFs of them.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/common/bmp_file.h"
#include "tests/common/crafted_tiff.h"

struct ChainFile {
    std::wstring path;
    size_t chain;
    bool bigEndian;
};

// Every chain in both byte orders, little-endian first, written into folder in the
// table's order; empty when a file cannot be written.
inline std::vector<ChainFile> WriteChainFiles(const std::wstring& folder)
{
    std::vector<ChainFile> files;
    for (size_t chain = 0; chain < CraftedChains().size(); ++chain) {
        for (bool bigEndian : {false, true}) {
            const std::string name = ChainFileName(chain, bigEndian);
            const std::wstring path = folder + L"\\" + std::wstring(name.begin(), name.end());
            const std::vector<unsigned char> bytes = MakeChainFile(chain, bigEndian);
            if (!WriteBytes(path, bytes.data(), bytes.size()))
                return {};
            files.push_back({path, chain, bigEndian});
        }
    }
    return files;
}

// What the list shows for the file: its name, and its pages when above 1.
inline std::wstring ChainEntryText(const ChainFile& file)
{
    const std::string name = ChainFileName(file.chain, file.bigEndian);
    const unsigned pages = CraftedChains()[file.chain].pages;
    std::wstring text(name.begin(), name.end());
    if (pages > 1)
        text += L" [" + std::to_wstring(pages) + L" \u30DA\u30FC\u30B8]";
    return text;
}
