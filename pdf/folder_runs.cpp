#include "pdf/folder_runs.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <unordered_map>
#include <unordered_set>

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

// True when Windows takes a file of this name for a device (CON, NUL, COM1...): its
// part before the first dot, spaces after it aside, names one in any case.
bool IsDeviceName(const std::wstring& name)
{
    size_t length = std::min(name.find(L'.'), name.size());
    while (length > 0 && name[length - 1] == L' ')
        --length;
    const auto is = [&](const wchar_t* device, int deviceLength) {
        return length >= size_t(deviceLength) &&
               CompareStringOrdinal(name.c_str(), deviceLength, device, deviceLength, TRUE) ==
                   CSTR_EQUAL;
    };
    if (length == 3)
        return is(L"CON", 3) || is(L"PRN", 3) || is(L"AUX", 3) || is(L"NUL", 3);
    // COM0 to COM9 and LPT0 to LPT9, also with a superscript digit.
    const bool numbered = length == 4 && ((name[3] >= L'0' && name[3] <= L'9') ||
                                          name[3] == L'\u00B9' || name[3] == L'\u00B2' ||
                                          name[3] == L'\u00B3');
    return (numbered && (is(L"COM", 3) || is(L"LPT", 3))) ||
           (length == 6 && is(L"CONIN$", 6)) || (length == 7 && is(L"CONOUT$", 7));
}

// name with every character a file name cannot hold made "_", and a "_" before a
// device's name.
std::wstring FileNamePart(std::wstring name)
{
    for (wchar_t& character : name) {
        if (character < 0x20 || std::wcschr(L"<>:\"/\\|?*", character))
            character = L'_';
    }
    return IsDeviceName(name) ? L"_" + name : name;
}

// The name as the file system compares names: case aside.
std::wstring NameKey(std::wstring name)
{
    if (!name.empty())
        CharUpperBuffW(name.data(), DWORD(name.size()));
    return name;
}

// base cut so that it and suffix fit in the 255 units a name may have, a character
// of two units kept whole, then suffix.
std::wstring FittedName(const std::wstring& base, const std::wstring& suffix)
{
    constexpr size_t kMaxNameLength = 255;
    size_t length = std::min(base.size(), kMaxNameLength - suffix.size());
    if (length < base.size() && length > 0 && base[length] >= 0xDC00 && base[length] <= 0xDFFF)
        --length;
    return base.substr(0, length) + suffix;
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
    // Ordinal comparison maps each unit to one unit: names of other lengths differ.
    const size_t aLength = FolderLength(a);
    const size_t bLength = FolderLength(b);
    return aLength == bLength &&
           CompareStringOrdinal(a.c_str(), int(aLength), b.c_str(), int(bLength), TRUE) ==
               CSTR_EQUAL;
}

std::vector<FolderRun> SplitIntoFolderRuns(const std::vector<SourceEntry>& entries)
{
    std::vector<FolderRun> runs;
    for (size_t index = 0; index < entries.size(); ++index) {
        if (!runs.empty() && InSameFolder(entries[runs.back().first].path, entries[index].path)) {
            ++runs.back().count;
            continue;
        }
        runs.push_back({index, 1, FolderNameOf(entries[index].path)});
    }
    return runs;
}

std::vector<std::wstring> FolderPdfNames(const std::vector<FolderRun>& runs)
{
    std::vector<std::wstring> names;
    names.reserve(runs.size());
    std::unordered_set<std::wstring> taken;
    // The next number to try for each name, so that a hundred runs of one folder do
    // not try every number again.
    std::unordered_map<std::wstring, unsigned> nextNumber;
    for (const FolderRun& run : runs) {
        const std::wstring base = FileNamePart(run.name);
        unsigned& number = nextNumber.emplace(NameKey(base), 2).first->second;
        std::wstring name = FittedName(base, L".pdf");
        while (taken.count(NameKey(name)) != 0)
            name = FittedName(base, L" (" + std::to_wstring(number++) + L").pdf");
        taken.insert(NameKey(name));
        names.push_back(std::move(name));
    }
    return names;
}
