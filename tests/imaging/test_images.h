#pragma once
// Files and bitmaps for the imaging tests: a temporary folder that removes itself,
// hand-written BMP files, and pixel reads from a decoded bitmap.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The committed fixtures, as Wine sees the source tree.
inline std::wstring FixturePath(const wchar_t* name)
{
    return std::wstring(QW_IMAGING_FIXTURES) + L"\\" + name;
}

// A fresh folder under %TEMP%, removed with its files when the test ends.
struct TempFolder {
    std::wstring path;
    TempFolder()
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static unsigned counter = 0;
        path = std::wstring(base) + L"qw_imaging_" + std::to_wstring(GetCurrentProcessId()) +
               L"_" + std::to_wstring(++counter);
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~TempFolder()
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((path + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path.c_str());
    }
    std::wstring File(const wchar_t* name) const { return path + L"\\" + name; }
};

inline bool WriteBytes(const std::wstring& path, const void* data, size_t size)
{
    FILE* file = nullptr;
    if (_wfopen_s(&file, path.c_str(), L"wb") != 0)
        return false;
    const bool written = fwrite(data, 1, size, file) == size;
    fclose(file);
    return written;
}

inline bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A 24-bit BMP header for width x height; with pixels false only the header is
// written, so a file can claim any size.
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

// The four bytes (blue, green, red, alpha) of pixel x, y of a decoded bitmap.
inline uint32_t PixelAt(HBITMAP bitmap, int x, int y)
{
    DIBSECTION section = {};
    GetObjectW(bitmap, sizeof section, &section);
    const uint8_t* pixels = static_cast<const uint8_t*>(section.dsBm.bmBits);
    uint32_t value;
    memcpy(&value, pixels + size_t(y) * section.dsBm.bmWidthBytes + size_t(x) * 4, 4);
    return value;
}
