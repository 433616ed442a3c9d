#include "imagelist/image_list.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "imagelist/image_extensions.h"
#include "imagelist/long_path.h"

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
    HANDLE handle = CreateFileW(ExtendedLengthPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool known = GetFileInformationByHandle(handle, &info) != FALSE;
    CloseHandle(handle);
    if (!known)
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

// The name shown in the list box: the path's last component, as PathStripPathW leaves it.
static const wchar_t* DisplayName(const std::wstring& path)
{
    return PathFindFileNameW(path.c_str());
}

static void AppendEntry(const std::wstring& path, HWND listBox)
{
    appState.sourceList.push_back(path);
    SendMessageW(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayName(path)));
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
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (_wcsicmp(found.cFileName, L"..") == 0 || _wcsicmp(found.cFileName, L".") == 0)
            continue;
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back({found.cFileName, folder});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end(), ComesBefore);
    return true;
}

static void WalkFolder(const std::wstring& folder, HWND listBox, std::vector<FolderId>& onWalk);

// Of the files only images are taken: a photo folder's Thumbs.db, desktop.ini and
// sidecar files would each be an entry that gives no page.
static void WalkEntry(const std::wstring& folder, const FolderEntry& entry, HWND listBox,
                      std::vector<FolderId>& onWalk)
{
    if (!entry.folder && !HasImageExtension(entry.name.c_str()))
        return;
    const std::wstring path = JoinPath(folder, entry.name);
    if (entry.folder)
        WalkFolder(path, listBox, onWalk);
    else
        AppendEntry(path, listBox);
}

// onWalk holds the folders between the walk's start and this one; a link back into
// any of them is not followed, so a loop can neither run on nor repeat entries. A
// folder whose id cannot be read goes unrecorded: the system's path limit of 32,767
// characters still ends a loop.
static void WalkFolder(const std::wstring& folder, HWND listBox, std::vector<FolderId>& onWalk)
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
        WalkEntry(folder, entry, listBox, onWalk);
    if (known)
        onWalk.pop_back();
}

void AddFolderRecursive(const wchar_t* folder, HWND listBox)
{
    std::vector<FolderId> onWalk;
    WalkFolder(folder, listBox, onWalk);
}

// A folder's name only becomes the output name when the name and ".pdf" fit the buffer.
static void AddDroppedFolder(const std::wstring& path)
{
    AddFolderRecursive(path.c_str(), appState.fileListBox);
    const std::wstring name = std::wstring(DisplayName(path)) + L".pdf";
    if (appState.outputPath[0] == L'\0' && name.size() < std::size(appState.outputPath)) {
        wcscpy_s(appState.outputPath, name.c_str());
        appState.droppedFolder = path;
    }
}

static bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(ExtendedLengthPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path of dropped item index at whatever length; empty when the drop has none.
static std::wstring DroppedPath(HDROP drop, UINT index)
{
    // A buffer too short would take the path cut short, silently: the length comes first.
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    std::wstring path(length, L'\0');
    if (length == 0 || DragQueryFileW(drop, index, path.data(), length + 1) != length)
        return {};
    return path;
}

// The width in pixels of the list box's widest item text, in the list's font.
static LONG WidestItemText(HWND listBox)
{
    HDC dc = GetDC(listBox);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(listBox, WM_GETFONT, 0, 0));
    HGDIOBJ previousFont = SelectObject(dc, font);
    LONG widest = 0;
    const LRESULT count = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        wchar_t name[MAX_PATH] = {};
        if (SendMessageW(listBox, LB_GETTEXTLEN, index, 0) >= MAX_PATH)
            continue;
        const LRESULT length =
            SendMessageW(listBox, LB_GETTEXT, index, reinterpret_cast<LPARAM>(name));
        SIZE extent = {};
        if (length > 0 && GetTextExtentPoint32W(dc, name, int(length), &extent))
            widest = extent.cx > widest ? extent.cx : widest;
    }
    SelectObject(dc, previousFont);
    ReleaseDC(listBox, dc);
    return widest;
}

// Sideways scrolling reaches the end of the widest name.
static void UpdateHorizontalExtent(HWND listBox)
{
    const LONG widest = WidestItemText(listBox);
    // The list box draws each name a little in from the item's left edge.
    const LONG margin = widest > 0 ? 2 * GetSystemMetrics(SM_CXEDGE) + 2 : 0;
    SendMessageW(listBox, LB_SETHORIZONTALEXTENT, WPARAM(widest + margin), 0);
}

void AddDroppedItems(HDROP drop)
{
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    appState.outputPath[0] = L'\0';
    for (UINT index = 0; index < count; ++index) {
        const std::wstring path = DroppedPath(drop, index);
        if (path.empty())
            continue;
        if (IsFolder(path))
            AddDroppedFolder(path);
        else
            AppendEntry(path, appState.fileListBox);
    }
    DragFinish(drop);
    UpdateHorizontalExtent(appState.fileListBox);
}

// The selected indices in ascending order; empty when nothing is selected.
static std::vector<int> GetSelectedIndices()
{
    HWND listBox = appState.fileListBox;
    const LRESULT selected = SendMessageW(listBox, LB_GETSELCOUNT, 0, 0);
    if (selected <= 0)
        return {};
    std::vector<int> indices(static_cast<size_t>(selected));
    const LRESULT fetched = SendMessageW(listBox, LB_GETSELITEMS, indices.size(),
                                         reinterpret_cast<LPARAM>(indices.data()));
    indices.resize(fetched > 0 ? static_cast<size_t>(fetched) : 0);
    return indices;
}

// Moves item and entry from one index to the next one up or down, and selects it there.
// caret follows the entry it was on.
static void MoveItem(int from, int to, int& caret)
{
    HWND listBox = appState.fileListBox;
    std::swap(appState.sourceList[from], appState.sourceList[to]);
    SendMessageW(listBox, LB_DELETESTRING, from, 0);
    const wchar_t* name = DisplayName(appState.sourceList[to]);
    SendMessageW(listBox, LB_INSERTSTRING, to, reinterpret_cast<LPARAM>(name));
    SendMessageW(listBox, LB_SETSEL, TRUE, to);
    if (caret == from)
        caret = to;
    else if (caret == to)
        caret = from;
}

static int CaretIndex()
{
    return int(SendMessageW(appState.fileListBox, LB_GETCARETINDEX, 0, 0));
}

static void SetCaretIndex(int index)
{
    SendMessageW(appState.fileListBox, LB_SETCARETINDEX, index, FALSE);
}

void MoveSelectionUp()
{
    const std::vector<int> selected = GetSelectedIndices();
    if (selected.empty() || selected.front() == 0)
        return;
    int caret = CaretIndex();
    SendMessageW(appState.fileListBox, LB_SETSEL, FALSE, -1);
    for (int index : selected)
        MoveItem(index, index - 1, caret);
    SetCaretIndex(caret);
}

void MoveSelectionDown()
{
    const LRESULT count = SendMessageW(appState.fileListBox, LB_GETCOUNT, 0, 0);
    const std::vector<int> selected = GetSelectedIndices();
    if (selected.empty() || selected.back() == count - 1)
        return;
    int caret = CaretIndex();
    SendMessageW(appState.fileListBox, LB_SETSEL, FALSE, -1);
    for (auto index = selected.rbegin(); index != selected.rend(); ++index)
        MoveItem(*index, *index + 1, caret);
    SetCaretIndex(caret);
}

// A second Delete then removes just the entry that took the deleted one's place, never
// the whole list.
void DeleteSelection()
{
    HWND listBox = appState.fileListBox;
    const std::vector<int> selected = GetSelectedIndices();
    if (selected.empty()) {
        SendMessageW(listBox, LB_RESETCONTENT, 0, 0);
        appState.sourceList.clear();
        UpdateHorizontalExtent(listBox);
        return;
    }
    // Bottom up, so the indices still to go stay valid.
    for (auto index = selected.rbegin(); index != selected.rend(); ++index) {
        appState.sourceList.erase(appState.sourceList.begin() + *index);
        SendMessageW(listBox, LB_DELETESTRING, *index, 0);
    }
    UpdateHorizontalExtent(listBox);
    const int remaining = int(appState.sourceList.size());
    if (remaining == 0)
        return;
    const int next = selected.front() < remaining ? selected.front() : remaining - 1;
    SendMessageW(listBox, LB_SETSEL, TRUE, next);
    SetCaretIndex(next);
}

void SelectAll()
{
    SendMessageW(appState.fileListBox, LB_SETSEL, TRUE, -1);
}
