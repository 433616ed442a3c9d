#pragma once
// Files and pixel comparisons for the libjpeg-turbo codec tests: the JPEGs that
// turbo_inputs.sh makes on the host, whole-file reads, and mean differences between
// 32-bit top-down bitmaps.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "tests/common/file_tree.h"

// A file turbo_inputs.sh wrote, as Wine sees it.
inline std::wstring InputPath(const wchar_t* name)
{
    return std::wstring(QW_TURBO_INPUTS) + L"\\" + name;
}

// The whole file at path; empty when it cannot be read.
inline std::vector<uint8_t> ReadWholeFile(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = nullptr;
    if (_wfopen_s(&file, path.c_str(), L"rb") != 0)
        return bytes;
    uint8_t block[65536];
    size_t read = 0;
    while ((read = fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + read);
    fclose(file);
    return bytes;
}

// A 32-bit top-down bitmap's size and rows.
struct Pixels {
    int width = 0;
    int height = 0;
    const uint8_t* bits = nullptr;
    size_t stride = 0;
    const uint8_t* At(int x, int y) const { return bits + size_t(y) * stride + size_t(x) * 4; }
};

inline Pixels PixelsOf(HBITMAP bitmap)
{
    DIBSECTION section = {};
    Pixels pixels;
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != int(sizeof section) ||
        section.dsBm.bmBitsPixel != 32)
        return pixels;
    pixels.width = section.dsBm.bmWidth;
    pixels.height = section.dsBm.bmHeight;
    pixels.bits = static_cast<const uint8_t*>(section.dsBm.bmBits);
    pixels.stride = size_t(section.dsBm.bmWidthBytes);
    return pixels;
}

// The mean absolute difference of blue, green and red between two pictures of one size,
// where each pixel of small is compared with the mean of the block of denominator x
// denominator pixels of large that it stands for (fewer at the right and bottom edges).
inline double MeanDifference(const Pixels& large, const Pixels& small, int denominator)
{
    double total = 0;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                int count = 0;
                for (int ly = y * denominator; ly < (y + 1) * denominator && ly < large.height; ++ly)
                    for (int lx = x * denominator; lx < (x + 1) * denominator && lx < large.width; ++lx) {
                        sum += large.At(lx, ly)[channel];
                        ++count;
                    }
                total += std::abs(double(sum) / count - small.At(x, y)[channel]);
            }
        }
    }
    return total / (double(small.width) * small.height * 3);
}

// Two nested folders of 150-character names under parent, so that a file in the inner
// one has a path well over 260 characters; removed with everything in them.
struct LongFolder {
    std::wstring top;
    std::wstring path;
    explicit LongFolder(const std::wstring& parent)
        : top(parent + L"\\" + std::wstring(150, L'd')), path(top + L"\\" + std::wstring(150, L'e'))
    {
        CreateDirectoryW(Extended(top).c_str(), nullptr);
        CreateDirectoryW(Extended(path).c_str(), nullptr);
    }
    ~LongFolder() { RemoveTree(top); }
};
