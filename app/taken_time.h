#pragma once
#include <cstdint>
#include <string>

// The time the photo at path was taken, as its EXIF DateTimeOriginal gives it, read from
// the file's Exif segment alone. On true *sortKey is that wall-clock time as a FILETIME
// count (100 ns units since 1601-01-01) of the same fields, as SystemTimeToFileTime
// makes it, so it orders with the local times of SortTime. False, *sortKey untouched,
// when the file has no such date or cannot be read.
bool ReadTakenTime(const std::wstring& path, uint64_t* sortKey);
