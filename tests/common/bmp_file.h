#pragma once
// Hand-written BMP files for tests: plain 24-bit images of one colour, and headers
// that may claim any size.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Writes size bytes as the whole file at path; false when that fails.
inline bool WriteBytes(const std::wstring& path, const void* data, size_t size)
{
    FILE* file = nullptr;
    if (_wfopen_s(&file, path.c_str(), L"wb") != 0)
        return false;
    const bool written = fwrite(data, 1, size, file) == size;
    fclose(file);
    return written;
}

// The headers of a 24-bit BMP of width x height with pixelBytes of pixels to follow;
// written alone they make a file that claims any size.
inline std::vector<uint8_t> BmpHeader(int32_t width, int32_t height, uint32_t pixelBytes)
{
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + pixelBytes;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    std::vector<uint8_t> bytes(sizeof file + sizeof info);
    memcpy(bytes.data(), &file, sizeof file);
    memcpy(bytes.data() + sizeof file, &info, sizeof info);
    return bytes;
}

// Writes a width x height BMP of one colour.
inline bool WriteSolidBmp(const std::wstring& path, int width, int height, COLORREF colour)
{
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bytes = BmpHeader(width, height, uint32_t(stride * height));
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = GetBValue(colour);
        row[x * 3 + 1] = GetGValue(colour);
        row[x * 3 + 2] = GetRValue(colour);
    }
    for (int y = 0; y < height; ++y)
        bytes.insert(bytes.end(), row.begin(), row.end());
    return WriteBytes(path, bytes.data(), bytes.size());
}
