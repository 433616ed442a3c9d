/*
 * Keeps the list box and the SourceList behind it in step when the order or the whole content
 * changes. The items are rebuilt from the entries by ShowEntries, with the view read beforehand
 * put back; ReorderEntries first translates that view to the new positions, and MoveSelectionTo
 * goes through it. Item i of the list box must stand for entry i of the list throughout.
 */
#include "app/list/list_order.h"

#include <string>
#include <utility>

ListView ReadListView(HWND listBox)
{
    ListView view;
    view.selected = GetSelectedIndices(listBox);
    view.caret = int(SendMessageW(listBox, LB_GETCARETINDEX, 0, 0));
    view.top = int(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0));
    return view;
}

// Brings index into 0..count - 1: with 4 items, 9 gives 3 and LB_ERR (-1) gives 0. The count must
// not be 0, for which the result could be -1.
static int LastIndexAtMost(int index, size_t count)
{
    if (index < 0)
        return 0;
    return size_t(index) < count ? index : int(count) - 1;
}

void ShowEntries(HWND listBox, SourceList& list, SourceList entries, const ListView& view)
{
    list = std::move(entries);
    const RedrawOff redrawOff(listBox);
    SendMessageW(listBox, LB_RESETCONTENT, 0, 0);
    for (const SourceEntry& entry : list) {
        const std::wstring text = EntryText(entry);
        SendMessageW(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (!list.empty()) {
        for (int index : view.selected) {
            if (index >= 0 && size_t(index) < list.size())
                SendMessageW(listBox, LB_SETSEL, TRUE, index);
        }
        const int caret = LastIndexAtMost(view.caret, list.size());
        // Setting the anchor and the caret can scroll their item into view, so the top index is
        // set last to have the final say.
        SendMessageW(listBox, LB_SETANCHORINDEX, caret, 0);
        SendMessageW(listBox, LB_SETCARETINDEX, caret, FALSE);
        SendMessageW(listBox, LB_SETTOPINDEX, LastIndexAtMost(view.top, list.size()), 0);
    }
    UpdateHorizontalExtent(listBox);
}

// The loop builds the inverse of order: {2, 0, 1} gives newIndex {1, 2, 0}, so a selection of old
// entries 0 and 1 becomes 1 and 2. An index missing from order would lose its entry, and one held
// twice would be moved from twice.
void ReorderEntries(HWND listBox, SourceList& list, const std::vector<size_t>& order)
{
    std::vector<int> newIndex(list.size());
    SourceList entries;
    entries.reserve(order.size());
    for (size_t position = 0; position < order.size(); ++position) {
        newIndex[order[position]] = int(position);
        entries.push_back(std::move(list[order[position]]));
    }
    // The entries have been moved out of list by now, but the view comes from the list box, which
    // still has the old items.
    ListView view = ReadListView(listBox);
    // The list box keeps its selection in ascending order.
    std::vector<bool> selected(entries.size());
    for (int index : view.selected)
        selected[size_t(newIndex[size_t(index)])] = true;
    view.selected.clear();
    for (size_t index = 0; index < selected.size(); ++index) {
        if (selected[index])
            view.selected.push_back(int(index));
    }
    if (view.caret >= 0 && size_t(view.caret) < newIndex.size())
        view.caret = newIndex[size_t(view.caret)];
    ShowEntries(listBox, list, std::move(entries), view);
}

static bool IsUnchanged(const std::vector<size_t>& order)
{
    for (size_t index = 0; index < order.size(); ++index) {
        if (order[index] != index)
            return false;
    }
    return true;
}

void MoveSelectionTo(HWND listBox, SourceList& list, size_t gap)
{
    const std::vector<int> selected = GetSelectedIndices(listBox);
    if (selected.empty())
        return;
    const std::vector<size_t> order = BlockMoveOrder(list.size(), selected, gap);
    if (!IsUnchanged(order))
        ReorderEntries(listBox, list, order);
}

void SelectItem(HWND listBox, int item, bool alone)
{
    if (alone)
        SendMessageW(listBox, LB_SETSEL, FALSE, -1);
    SendMessageW(listBox, LB_SETSEL, TRUE, item);
    SendMessageW(listBox, LB_SETANCHORINDEX, item, 0);
    SendMessageW(listBox, LB_SETCARETINDEX, item, FALSE);
    // LB_SETSEL does not notify the parent by itself. This is sent last, so that the parent finds
    // the selection and the caret already in place.
    SendMessageW(GetParent(listBox), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(listBox), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(listBox));
}
