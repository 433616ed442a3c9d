#include "imagelist/folder_walk.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "imagelist/image_extensions.h"
#include "platform/handles.h"
#include "platform/long_path.h"

namespace {

// A folder as the file system knows it, whichever path or link led to it.
struct FolderId {
    DWORD volumeSerial;
    DWORD indexHigh;
    DWORD indexLow;
};

bool SameFolder(const FolderId& a, const FolderId& b)
{
    return a.volumeSerial == b.volumeSerial && a.indexHigh == b.indexHigh &&
           a.indexLow == b.indexLow;
}

} // namespace

// Links are followed on opening, so a link and its target give the same id.
static bool GetFolderId(const std::wstring& folder, FolderId* id)
{
    const FileHandle handle(CreateFileW(ExtendedLengthPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!handle || !GetFileInformationByHandle(handle.get(), &info))
        return false;
    *id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

static bool IsOnWalk(const std::vector<FolderId>& onWalk, const FolderId& id)
{
    for (const FolderId& walked : onWalk) {
        if (SameFolder(walked, id))
            return true;
    }
    return false;
}

namespace {

// A folder's entry as the search found it.
struct FolderEntry {
    std::wstring name;
    bool folder;
};

// Explorer's order: numbers by value, case ignored; names it finds equal keep a
// fixed order by their characters.
bool ComesBefore(const FolderEntry& a, const FolderEntry& b)
{
    const int logical = StrCmpLogicalW(a.name.c_str(), b.name.c_str());
    if (logical != 0)
        return logical < 0;
    return CompareStringOrdinal(a.name.c_str(), -1, b.name.c_str(), -1, FALSE) == CSTR_LESS_THAN;
}

// One step of the quick order: a run of ASCII digits, by its value, or one other
// character, by its upper case.
struct NameToken {
    bool number;
    wchar_t character;          // for a run of digits L'0', so that it sorts among characters
    const wchar_t* digits;      // the run without its leading zeros
    size_t digitCount;
};

NameToken NextToken(const wchar_t*& at)
{
    if (*at < L'0' || *at > L'9') {
        const wchar_t character = *at++;
        return {false, character >= L'a' && character <= L'z' ? wchar_t(character - 32) : character,
                nullptr, 0};
    }
    while (*at == L'0' && at[1] >= L'0' && at[1] <= L'9')
        ++at;
    const wchar_t* digits = at;
    while (*at >= L'0' && *at <= L'9')
        ++at;
    return {true, L'0', digits, size_t(at - digits)};
}

int CompareTokens(const NameToken& a, const NameToken& b)
{
    if (a.character != b.character)
        return a.character < b.character ? -1 : 1;
    if (!a.number || !b.number)
        return a.number == b.number ? 0 : (a.number ? -1 : 1);
    if (a.digitCount != b.digitCount)
        return a.digitCount < b.digitCount ? -1 : 1;
    return std::wmemcmp(a.digits, b.digits, a.digitCount);
}

// A quick natural order, numbers by value and letters without case, then by the
// characters: it agrees with Explorer's order on the usual camera and scanner names
// and costs a fraction of it.
bool QuickComesBefore(const FolderEntry& a, const FolderEntry& b)
{
    const wchar_t* atA = a.name.c_str();
    const wchar_t* atB = b.name.c_str();
    while (*atA && *atB) {
        const int order = CompareTokens(NextToken(atA), NextToken(atB));
        if (order != 0)
            return order < 0;
    }
    if (*atA || *atB)
        return *atB != L'\0';
    return a.name < b.name;
}

// Explorer's order, found fast: sorted by the quick order, which is then checked
// pair by pair with Explorer's own comparison. Where any pair disagrees, the entries
// are sorted by that comparison alone, which gives the same one order.
void SortInExplorersOrder(std::vector<FolderEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), QuickComesBefore);
    if (!std::is_sorted(entries.begin(), entries.end(), ComesBefore))
        std::sort(entries.begin(), entries.end(), ComesBefore);
}

} // namespace

// The folder's entries without "." and "..", in Explorer's order. False when the
// search cannot start.
static bool ListFolderEntries(const std::wstring& folder, std::vector<FolderEntry>& entries)
{
    const std::wstring pattern = ExtendedLengthPath(JoinPath(folder, L"*.*"));
    WIN32_FIND_DATAW found = {};
    const FindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (!search)
        return false;
    do {
        if (_wcsicmp(found.cFileName, L"..") == 0 || _wcsicmp(found.cFileName, L".") == 0)
            continue;
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back({found.cFileName, folder});
    } while (FindNextFileW(search.get(), &found));
    SortInExplorersOrder(entries);
    return true;
}

static void WalkFolder(const std::wstring& folder, std::vector<FolderId>& onWalk, std::vector<std::wstring>& paths);

// Of the files only images are taken: a photo folder's Thumbs.db, desktop.ini and
// sidecar files would each be an entry that gives no page.
static void WalkEntry(const std::wstring& folder, const FolderEntry& entry,
                      std::vector<FolderId>& onWalk, std::vector<std::wstring>& paths)
{
    if (!entry.folder && !HasImageExtension(entry.name.c_str()))
        return;
    const std::wstring path = JoinPath(folder, entry.name);
    if (entry.folder)
        WalkFolder(path, onWalk, paths);
    else
        paths.push_back(path);
}

// onWalk holds the folders between the walk's start and this one; a link back into
// any of them is not followed, so a loop can neither run on nor repeat entries. A
// folder whose id cannot be read goes unrecorded: the system's path limit of 32,767
// characters still ends a loop.
// A folder of files alone needs no id: it can lead nowhere, and it cannot be one on the
// walk, each of which holds the next.
static void WalkFolder(const std::wstring& folder, std::vector<FolderId>& onWalk, std::vector<std::wstring>& paths)
{
    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(folder, entries))
        return;
    const bool holdsFolders = std::any_of(entries.begin(), entries.end(),
                                          [](const FolderEntry& entry) { return entry.folder; });
    FolderId id = {};
    const bool known = holdsFolders && GetFolderId(folder, &id);
    if (known && IsOnWalk(onWalk, id))
        return;
    if (known)
        onWalk.push_back(id);
    for (const FolderEntry& entry : entries)
        WalkEntry(folder, entry, onWalk, paths);
    if (known)
        onWalk.pop_back();
}

void AppendImagesBelow(const std::wstring& folder, std::vector<std::wstring>& paths)
{
    std::vector<FolderId> onWalk;
    WalkFolder(folder, onWalk, paths);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(ExtendedLengthPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DroppedItems ExpandDroppedPaths(const std::vector<std::wstring>& dropped)
{
    DroppedItems items;
    for (const std::wstring& path : dropped) {
        if (IsFolder(path)) {
            AppendImagesBelow(path, items.files);
            items.folders.push_back(path);
        } else {
            items.files.push_back(path);
        }
    }
    return items;
}
