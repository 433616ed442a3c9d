#pragma once
#include <cstdint>
#include <string>

// The time the photo at path was taken, as its EXIF DateTimeOriginal gives it, read from
// the file's Exif segment alone, never by decoding the picture. On true *sortKey is that
// wall-clock time as SystemTimeToFileTime makes a FILETIME count (100 ns units since
// 1601-01-01) of its fields, as local as the camera's clock: the file times the date
// sort falls back on are counted the same way in local time. False, *sortKey
// untouched, when the file has no such date or cannot be read.
bool ReadTakenTime(const std::wstring& path, uint64_t* sortKey);
