/*
 * Packs the list into compact steps and unpacks them again, moving them between the undo and redo
 * deques. RememberForUndo takes the state before a change, and KeepListChange afterwards makes it
 * an undo step or drops it; without the first call the second does nothing. Undo and redo are one
 * exchange with the deques swapped.
 */
#include "app/list/list_history.h"

#include <utility>

#include "app/list/file_list.h"

namespace {

// Paths are only added here, so the indices held by older steps stay valid.
uint32_t PathIndex(ListHistory& history, const std::wstring& path)
{
    const auto found = history.pathIndex.find(path);
    if (found != history.pathIndex.end())
        return found->second;
    const auto index = uint32_t(history.paths.size());
    history.paths.push_back(path);
    history.pathIndex.emplace(path, index);
    return index;
}

// Path index 5 with three quarter turns becomes 5 * 4 + 3 = 23, which ShowStep splits into 23 / 4
// = 5 and 23 % 4 = 3.
std::vector<uint32_t> StepEntries(ListHistory& history, const SourceList& list)
{
    std::vector<uint32_t> entries;
    entries.reserve(list.size());
    for (const SourceEntry& entry : list)
        entries.push_back(PathIndex(history, entry.path) * 4 + uint32_t(entry.quarterTurns & 3));
    return entries;
}

ListStep TakeStep(const ListedEntries& listed)
{
    return {StepEntries(listed.history, listed.list), ReadListView(listed.listBox)};
}

void ShowStep(const ListedEntries& listed, const ListStep& step)
{
    SourceList entries;
    entries.reserve(step.entries.size());
    for (uint32_t entry : step.entries)
        entries.emplace_back(listed.history.paths[entry / 4], int(entry % 4));
    ShowEntries(listed.listBox, listed.list, std::move(entries), step.view);
}

// Shows the last step of from, and keeps the list as it was as the last step of to.
bool StepAcross(const ListedEntries& listed, std::deque<ListStep>& from, std::deque<ListStep>& to)
{
    if (from.empty())
        return false;
    // Taken before ShowStep replaces the list and its view, or the state being left could not be
    // brought back.
    to.push_back(TakeStep(listed));
    ShowStep(listed, from.back());
    from.pop_back();
    return true;
}

}  // namespace

void RememberForUndo(const ListedEntries& listed)
{
    listed.history.pending = TakeStep(listed);
    listed.history.hasPending = true;
}

void KeepListChange(const ListedEntries& listed)
{
    ListHistory& history = listed.history;
    if (!history.hasPending)
        return;
    history.hasPending = false;
    // Only entries are compared, so a change of selection or scroll alone adds no step and keeps
    // what can be redone.
    if (StepEntries(history, listed.list) == history.pending.entries)
        return;
    history.undo.push_back(std::move(history.pending));
    if (history.undo.size() > kUndoSteps)
        history.undo.pop_front();
    history.redo.clear();
}

bool UndoListChange(const ListedEntries& listed)
{
    return StepAcross(listed, listed.history.undo, listed.history.redo);
}

bool RedoListChange(const ListedEntries& listed)
{
    return StepAcross(listed, listed.history.redo, listed.history.undo);
}

bool CanUndoListChange(const ListHistory& history)
{
    return !history.undo.empty();
}
