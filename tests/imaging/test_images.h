#pragma once
// Files and bitmaps for the imaging tests: a temporary folder that removes itself,
// hand-written BMP files, and pixel reads from a decoded bitmap.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/common/bmp_file.h"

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

inline bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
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
