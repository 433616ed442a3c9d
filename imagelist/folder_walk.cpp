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

} // namespace

// Explorer's order: numbers by value, case ignored; names it finds equal keep a
// fixed order by their characters.
static bool ComesBefore(const FolderEntry& a, const FolderEntry& b)
{
    const int logical = StrCmpLogicalW(a.name.c_str(), b.name.c_str());
    if (logical != 0)
        return logical < 0;
    return CompareStringOrdinal(a.name.c_str(), -1, b.name.c_str(), -1, FALSE) == CSTR_LESS_THAN;
}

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
    std::sort(entries.begin(), entries.end(), ComesBefore);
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
static void WalkFolder(const std::wstring& folder, std::vector<FolderId>& onWalk, std::vector<std::wstring>& paths)
{
    FolderId id = {};
    const bool known = GetFolderId(folder, &id);
    if (known && IsOnWalk(onWalk, id))
        return;

    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(folder, entries))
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
