#pragma once
// Undo and redo of the changes to the list: each step keeps the whole list as it was
// before one change, with its turns, selection, focus rectangle and scroll position.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/list/list_order.h"

// At least this many changes can be undone; older ones are forgotten.
constexpr size_t kUndoSteps = 100;

// The list at one moment. An entry is kept as its path's index in the history's paths,
// times four, plus its turn.
struct ListStep {
    std::vector<uint32_t> entries;
    ListView view;
};

// Every path a step holds is kept once here, however many steps hold it.
struct ListHistory {
    std::vector<std::wstring> paths;
    std::unordered_map<std::wstring, uint32_t> pathIndex;
    std::deque<ListStep> undo;     // the newest last
    std::deque<ListStep> redo;     // the next to redo last
    ListStep pending;              // taken by RememberForUndo for the change under way
    bool hasPending = false;
};

// The list as the window shows it, and its history: what every call below works on.
struct ListedEntries {
    HWND listBox;
    SourceList& list;
    ListHistory& history;
};

// Call before a change to the list lands; OnListChanged after it keeps the list as it is
// now as the state that Ctrl+Z brings back, when the change changed the entries.
void RememberForUndo(const ListedEntries& listed);
// Part of OnListChanged: makes the state remembered an undo step if the entries (their
// order and turns included) differ from it now, and then forgets what could be redone;
// forgets it when they do not.
void KeepListChange(const ListedEntries& listed);
// Brings the list, the selection and the view back as they were before the last kept
// change; the state left can be redone. False when there is nothing to undo.
bool UndoListChange(const ListedEntries& listed);
// Brings back the state the last undo left. False when there is nothing to redo.
bool RedoListChange(const ListedEntries& listed);
bool CanUndoListChange(const ListHistory& history);
