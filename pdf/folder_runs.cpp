#include "pdf/folder_runs.h"

#include <windows.h>

namespace {

bool IsSeparator(wchar_t character)
{
    return character == L'\\' || character == L'/';
}

// The length of path's folder part: up to its last separator, without it.
size_t FolderLength(const std::wstring& path)
{
    size_t length = path.size();
    while (length > 0 && !IsSeparator(path[length - 1]))
        --length;
    return length > 0 ? length - 1 : 0;
}

}  // namespace

std::wstring FolderNameOf(const std::wstring& path)
{
    const size_t end = FolderLength(path);
    size_t start = end;
    while (start > 0 && !IsSeparator(path[start - 1]))
        --start;
    return path.substr(start, end - start);
}

bool InSameFolder(const std::wstring& a, const std::wstring& b)
{
    const size_t aLength = FolderLength(a);
    const size_t bLength = FolderLength(b);
    return aLength == bLength &&
           CompareStringOrdinal(a.c_str(), int(aLength), b.c_str(), int(bLength), TRUE) ==
               CSTR_EQUAL;
}
