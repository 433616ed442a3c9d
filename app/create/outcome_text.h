#pragma once
// The texts that say what came of a Create or of a PDF for each folder.
#include <windows.h>

#include <string>
#include <vector>

// pattern, a wsprintf pattern with one %u, filled with count.
std::wstring FormatCount(const wchar_t* pattern, size_t count);

// The system's own words for error on one line, or "エラー N" where it has none; empty
// for no error.
std::wstring DescribeError(DWORD error);

// A line break and countPattern (one %u) filled with the count of paths, then the file
// names of the first ten of them, one a line, and how many more there are; empty for
// no paths.
std::wstring CountAndNames(const wchar_t* countPattern, const std::vector<std::wstring>& paths);
