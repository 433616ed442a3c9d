#include "app/list/file_list.h"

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

// One page for a file that does not open: the Create then names it as skipped.
// factory is made on the first TIFF and kept for the rest of the batch. Only a file
// named as a TIFF is opened to count its pages: no other kind gives more than one, and
// opening every file of a large drop through the codecs would slow it.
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

// The width in pixels of the widest of texts in the font selected into dc.
static LONG WidestText(HDC dc, const std::vector<std::wstring>& texts)
{
    LONG widest = 0;
    for (const std::wstring& text : texts) {
        SIZE extent = {};
        if (!text.empty() && GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent))
            widest = extent.cx > widest ? extent.cx : widest;
    }
    return widest;
}

HFONT ListFont(HWND listBox)
{
    return reinterpret_cast<HFONT>(SendMessageW(listBox, WM_GETFONT, 0, 0));
}

// The width in pixels of the widest of texts in the list box's font.
static LONG WidestText(HWND listBox, const std::vector<std::wstring>& texts)
{
    const WindowDc windowDc(listBox);
    const SelectedObject selectedFont(windowDc.get(), ListFont(listBox));
    return WidestText(windowDc.get(), texts);
}

// The list box's item texts, each of them whole.
static std::vector<std::wstring> ItemTexts(HWND listBox)
{
    std::vector<std::wstring> texts;
    const LRESULT count = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        const LRESULT length = SendMessageW(listBox, LB_GETTEXTLEN, index, 0);
        std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
        const LRESULT copied =
            SendMessageW(listBox, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(copied > 0 ? copied : 0));
        texts.push_back(std::move(text));
    }
    return texts;
}

// The extent that lets sideways scrolling reach the end of a text widest pixels wide.
static LONG ExtentFor(LONG widest)
{
    // The list box draws each name a little in from the item's left edge.
    const LONG margin = widest > 0 ? 2 * GetSystemMetrics(SM_CXEDGE) + 2 : 0;
    return widest + margin;
}

// Sideways scrolling reaches the end of the widest name.
void UpdateHorizontalExtent(HWND listBox)
{
    const LONG extent = ExtentFor(WidestText(listBox, ItemTexts(listBox)));
    SendMessageW(listBox, LB_SETHORIZONTALEXTENT, WPARAM(extent), 0);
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

EntryTexts MakeEntryTexts(const std::vector<std::wstring>& paths, HFONT font)
{
    EntryTexts made;
    made.texts.reserve(paths.size());
    made.pageCounts.reserve(paths.size());
    ComPtr<IWICImagingFactory> factory;
    for (const std::wstring& path : paths) {
        SourceEntry entry(path);
        entry.pageCount = CountEntryPages(path, factory);
        made.pageCounts.push_back(entry.pageCount);
        made.texts.push_back(EntryText(entry));
    }
    const MemoryDc dc(CreateCompatibleDC(nullptr));
    if (dc) {
        const SelectedObject selectedFont(dc.get(), font);
        made.widest = WidestText(dc.get(), made.texts);
    }
    return made;
}

void InsertEntries(HWND listBox, SourceList& list, int index,
                   const std::vector<std::wstring>& paths, const EntryTexts& texts)
{
    if (paths.empty() || texts.texts.size() != paths.size() ||
        texts.pageCounts.size() != paths.size())
        return;
    const int count = int(list.size());
    const int first = index < 0 || index > count ? count : index;
    size_t characters = 0;
    for (const std::wstring& text : texts.texts)
        characters += text.size() + 1;
    list.insert(list.begin() + first, paths.begin(), paths.end());
    for (size_t offset = 0; offset < paths.size(); ++offset)
        list[size_t(first) + offset].pageCount = texts.pageCounts[offset];

    const RedrawOff redrawOff(listBox);
    SendMessageW(listBox, LB_INITSTORAGE, paths.size(), characters * sizeof(wchar_t));
    for (size_t offset = 0; offset < texts.texts.size(); ++offset)
        SendMessageW(listBox, LB_INSERTSTRING, first + offset,
                     reinterpret_cast<LPARAM>(texts.texts[offset].c_str()));
    // Only the new names can widen the list.
    const LRESULT extent = SendMessageW(listBox, LB_GETHORIZONTALEXTENT, 0, 0);
    const LONG widened = ExtentFor(texts.widest);
    if (widened > extent)
        SendMessageW(listBox, LB_SETHORIZONTALEXTENT, WPARAM(widened), 0);

    const int last = first + int(paths.size()) - 1;
    SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    SendMessageW(listBox, LB_SELITEMRANGEEX, first, last);
    SendMessageW(listBox, LB_SETCARETINDEX, first, FALSE);
}

int GapAt(HWND listBox, int y)
{
    const int count = int(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
    const LRESULT itemHeight = SendMessageW(listBox, LB_GETITEMHEIGHT, 0, 0);
    // Every item is as high as the first: the list box is not owner-drawn.
    const int height = itemHeight > 0 ? int(itemHeight) : 1;
    const int top = int(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0));
    if (y < 0)
        return top;
    const int item = top + y / height;
    if (item >= count)
        return count;
    return (y % height) * 2 < height ? item : item + 1;
}

int DropIndexAt(HWND listBox, POINT point)
{
    RECT client = {};
    GetClientRect(listBox, &client);
    if (!PtInRect(&client, point))
        return int(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
    return GapAt(listBox, point.y);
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

std::vector<size_t> BlockMoveOrder(size_t count, const std::vector<int>& selected, size_t gap)
{
    std::vector<bool> inBlock(count);
    for (int index : selected)
        inBlock[size_t(index)] = true;
    std::vector<size_t> order;
    order.reserve(count);
    const auto addRest = [&](size_t from, size_t to) {
        for (size_t index = from; index < to; ++index) {
            if (!inBlock[index])
                order.push_back(index);
        }
    };
    addRest(0, gap < count ? gap : count);
    for (int index : selected)
        order.push_back(size_t(index));
    addRest(gap < count ? gap : count, count);
    return order;
}

// Only the items between the first and the last that change are written again.
static void MoveSelectionToEdge(HWND listBox, SourceList& list, bool toTop)
{
    const std::vector<int> selected = GetSelectedIndices(listBox);
    const size_t count = list.size();
    if (selected.empty())
        return;
    const std::vector<size_t> order = BlockMoveOrder(count, selected, toTop ? 0 : count);
    size_t first = 0;
    while (first < count && order[first] == first)
        ++first;
    if (first == count)
        return;
    size_t last = count - 1;
    while (order[last] == last)
        --last;

    const int caret = CaretIndex(listBox);
    int newCaret = caret;
    SourceList reordered;
    reordered.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        reordered.push_back(std::move(list[order[index]]));
        if (int(order[index]) == caret)
            newCaret = int(index);
    }
    list = std::move(reordered);

    const int top = int(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0));
    const RedrawOff redrawOff(listBox);
    for (size_t index = first; index <= last; ++index)
        SendMessageW(listBox, LB_DELETESTRING, first, 0);
    for (size_t index = first; index <= last; ++index) {
        const std::wstring text = EntryText(list[index]);
        SendMessageW(listBox, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
    }
    const int moved = int(selected.size());
    const int firstMoved = toTop ? 0 : int(count) - moved;
    SendMessageW(listBox, LB_SELITEMRANGEEX, firstMoved, firstMoved + moved - 1);
    SendMessageW(listBox, LB_SETTOPINDEX, top, 0);
    SetCaretIndex(listBox, newCaret);
}

void MoveSelectionToTop(HWND listBox, SourceList& list)
{
    MoveSelectionToEdge(listBox, list, true);
}

void MoveSelectionToEnd(HWND listBox, SourceList& list)
{
    MoveSelectionToEdge(listBox, list, false);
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
    const RedrawOff redrawOff(listBox);
    for (int index : GetSelectedIndices(listBox)) {
        int& turns = list[size_t(index)].quarterTurns;
        turns = (((turns + quarterTurns) % 4) + 4) % 4;
        ShowEntry(listBox, list, index);
    }
    UpdateHorizontalExtent(listBox);
}
