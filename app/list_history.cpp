/*
 * Undo and redo by snapshots of the whole list, each with its entries and the list box's view.
 * RememberForUndo takes one before a change and KeepListChange files it afterwards if the entries
 * differ. Undo and redo are the same step across two stacks, in opposite directions.
 */
#include "app/list_history.h"

#include <utility>

#include "app/main_state.h"

namespace {

uint32_t PathIndex(ListHistory& history, const std::wstring& path)
{
    const auto found = history.pathIndex.find(path);
    if (found != history.pathIndex.end())
        return found->second;
    // Steps store this index instead of the path, so positions in paths must stay fixed while any
    // step refers to them.
    const auto index = uint32_t(history.paths.size());
    history.paths.push_back(path);
    history.pathIndex.emplace(path, index);
    return index;
}

std::vector<uint32_t> StepEntries(ListHistory& history, const SourceList& list)
{
    std::vector<uint32_t> entries;
    entries.reserve(list.size());
    for (const SourceEntry& entry : list)
        entries.push_back(PathIndex(history, entry.path) * 4 + uint32_t(entry.quarterTurns & 3));
    return entries;
}

ListStep TakeStep(MainState& state)
{
    return {StepEntries(state.history, state.sourceList), ReadListView(state.fileListBox)};
}

void ShowStep(MainState& state, const ListStep& step)
{
    SourceList entries;
    entries.reserve(step.entries.size());
    for (uint32_t entry : step.entries)
        entries.emplace_back(state.history.paths[entry / 4], int(entry % 4));
    ShowEntries(state.fileListBox, state.sourceList, std::move(entries), step.view);
}

// Shows the last step of from, and keeps the list as it was as the last step of to.
bool StepAcross(MainState& state, std::deque<ListStep>& from, std::deque<ListStep>& to)
{
    if (from.empty())
        return false;
    // The current list must be captured before ShowStep replaces it.
    to.push_back(TakeStep(state));
    ShowStep(state, from.back());
    from.pop_back();
    return true;
}

}  // namespace

void RememberForUndo(MainState& state)
{
    // A second call before KeepListChange overwrites the first snapshot.
    state.history.pending = TakeStep(state);
    state.history.hasPending = true;
}

void KeepListChange(MainState& state)
{
    ListHistory& history = state.history;
    if (!history.hasPending)
        return;
    history.hasPending = false;
    // Only entries are compared, so a change of view alone adds no step and leaves redo intact.
    if (StepEntries(history, state.sourceList) == history.pending.entries)
        return;
    history.undo.push_back(std::move(history.pending));
    if (history.undo.size() > kUndoSteps)
        history.undo.pop_front();
    // The redo steps followed from a list that this change has replaced.
    history.redo.clear();
}

bool UndoListChange(MainState& state)
{
    return StepAcross(state, state.history.undo, state.history.redo);
}

bool RedoListChange(MainState& state)
{
    return StepAcross(state, state.history.redo, state.history.undo);
}

bool CanUndoListChange(const MainState& state)
{
    return !state.history.undo.empty();
}
