#include "app/file_list.h"

#include <shlwapi.h>
#include <wrl/client.h>

#include <string>
#include <utility>
#include <vector>

#include "imaging/image_decode.h"
#include "imaging/image_frames.h"
#include "platform/handles.h"

using Microsoft::WRL::ComPtr;

std::wstring EntryText(const SourceEntry& entry)
{
    static const wchar_t* const turnTexts[] = {L"", L" [90\u00B0]", L" [180\u00B0]",
                                               L" [270\u00B0]"};
    // The path's last component, as PathStripPathW leaves it.
    std::wstring text = PathFindFileNameW(entry.path.c_str());
    if (entry.pageCount > 1)
        text += L" [" + std::to_wstring(entry.pageCount) + L" ページ]";
    return text + turnTexts[((entry.quarterTurns % 4) + 4) % 4];
}

// Only a file named as a TIFF is opened to count its pages: no other kind gives more
// than one, and opening every file of a large drop through the codecs would slow it.
static bool HasTiffName(const std::wstring& path)
{
    const wchar_t* extension = PathFindExtensionW(path.c_str());
    return _wcsicmp(extension, L".tif") == 0 || _wcsicmp(extension, L".tiff") == 0;
}

// One page for a file that does not open: the Create then names it as skipped.
// factory is made on the first TIFF and kept for the rest of the batch.
static unsigned CountEntryPages(const std::wstring& path, ComPtr<IWICImagingFactory>& factory)
{
    if (!HasTiffName(path))
        return 1;
    if (!factory)
        CreateImagingFactory(&factory);
    const UINT pages = CountImagePages(factory.Get(), path.c_str());
    return pages > 0 ? pages : 1;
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
    const WindowDc windowDc(listBox);
    const HDC dc = windowDc.get();
    const auto font = reinterpret_cast<HFONT>(SendMessageW(listBox, WM_GETFONT, 0, 0));
    const SelectedObject selectedFont(dc, font);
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
    return widest;
}

// Sideways scrolling reaches the end of the widest name.
void UpdateHorizontalExtent(HWND listBox)
{
    const LONG widest = WidestItemText(listBox);
    // The list box draws each name a little in from the item's left edge.
    const LONG margin = widest > 0 ? 2 * GetSystemMetrics(SM_CXEDGE) + 2 : 0;
    SendMessageW(listBox, LB_SETHORIZONTALEXTENT, WPARAM(widest + margin), 0);
}

std::vector<std::wstring> TakeDroppedPaths(HDROP drop)
{
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::wstring> paths;
    for (UINT index = 0; index < count; ++index) {
        std::wstring path = DroppedPath(drop, index);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    DragFinish(drop);
    return paths;
}

void AppendEntries(HWND listBox, SourceList& list, const std::vector<std::wstring>& paths)
{
    ComPtr<IWICImagingFactory> factory;
    for (const std::wstring& path : paths) {
        list.push_back(SourceEntry(path));
        list.back().pageCount = CountEntryPages(path, factory);
        const std::wstring text = EntryText(list.back());
        SendMessageW(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    UpdateHorizontalExtent(listBox);
}


std::vector<int> GetSelectedIndices(HWND listBox)
{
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
static void MoveItem(HWND listBox, SourceList& list, int from, int to, int& caret)
{
    std::swap(list[from], list[to]);
    SendMessageW(listBox, LB_DELETESTRING, from, 0);
    const std::wstring text = EntryText(list[to]);
    SendMessageW(listBox, LB_INSERTSTRING, to, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(listBox, LB_SETSEL, TRUE, to);
    if (caret == from)
        caret = to;
    else if (caret == to)
        caret = from;
}

static int CaretIndex(HWND listBox)
{
    return int(SendMessageW(listBox, LB_GETCARETINDEX, 0, 0));
}

static void SetCaretIndex(HWND listBox, int index)
{
    SendMessageW(listBox, LB_SETCARETINDEX, index, FALSE);
}

void MoveSelectionUp(HWND listBox, SourceList& list)
{
    const std::vector<int> selected = GetSelectedIndices(listBox);
    if (selected.empty() || selected.front() == 0)
        return;
    int caret = CaretIndex(listBox);
    SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    for (int index : selected)
        MoveItem(listBox, list, index, index - 1, caret);
    SetCaretIndex(listBox, caret);
}

void MoveSelectionDown(HWND listBox, SourceList& list)
{
    const LRESULT count = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    const std::vector<int> selected = GetSelectedIndices(listBox);
    if (selected.empty() || selected.back() == count - 1)
        return;
    int caret = CaretIndex(listBox);
    SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    for (auto index = selected.rbegin(); index != selected.rend(); ++index)
        MoveItem(listBox, list, *index, *index + 1, caret);
    SetCaretIndex(listBox, caret);
}

// A second Delete then removes just the entry that took the deleted one's place, never
// the whole list.
void DeleteSelection(HWND listBox, SourceList& list)
{
    const std::vector<int> selected = GetSelectedIndices(listBox);
    if (selected.empty()) {
        SendMessageW(listBox, LB_RESETCONTENT, 0, 0);
        list.clear();
        UpdateHorizontalExtent(listBox);
        return;
    }
    // Bottom up, so the indices still to go stay valid.
    for (auto index = selected.rbegin(); index != selected.rend(); ++index) {
        list.erase(list.begin() + *index);
        SendMessageW(listBox, LB_DELETESTRING, *index, 0);
    }
    UpdateHorizontalExtent(listBox);
    const int remaining = int(list.size());
    if (remaining == 0)
        return;
    const int next = selected.front() < remaining ? selected.front() : remaining - 1;
    SendMessageW(listBox, LB_SETSEL, TRUE, next);
    SetCaretIndex(listBox, next);
}

void SelectAll(HWND listBox)
{
    SendMessageW(listBox, LB_SETSEL, TRUE, -1);
}

SourceEntry CurrentEntry(HWND listBox, const SourceList& list)
{
    const LRESULT index = SendMessageW(listBox, LB_GETCARETINDEX, 0, 0);
    if (index < 0 || size_t(index) >= list.size())
        return {};
    return list[size_t(index)];
}

// The item's text replaced in place: selection and caret stay as they were.
static void ShowEntry(HWND listBox, const SourceList& list, int index)
{
    const bool selected = SendMessageW(listBox, LB_GETSEL, index, 0) > 0;
    const int caret = CaretIndex(listBox);
    const int top = int(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0));
    SendMessageW(listBox, LB_DELETESTRING, index, 0);
    const std::wstring text = EntryText(list[size_t(index)]);
    SendMessageW(listBox, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(listBox, LB_SETSEL, selected, index);
    SetCaretIndex(listBox, caret);
    SendMessageW(listBox, LB_SETTOPINDEX, top, 0);
}

void TurnSelection(HWND listBox, SourceList& list, int quarterTurns)
{
    for (int index : GetSelectedIndices(listBox)) {
        int& turns = list[size_t(index)].quarterTurns;
        turns = (((turns + quarterTurns) % 4) + 4) % 4;
        ShowEntry(listBox, list, index);
    }
    UpdateHorizontalExtent(listBox);
}
