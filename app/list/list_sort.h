#pragma once
// The whole list put in order: by name, by the time the photos were taken, reversed.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/list/file_list.h"

// Orders are lists of old indices in their new order, as ReorderEntries takes them.

// Explorer's order of the entries' file names (numbers by their value, case ignored);
// entries whose names it finds equal by their full paths, the same way, then by their
// characters; entries with the same path keep their order.
std::vector<size_t> NameOrder(const SourceList& list);
// The entries by ascending sortKeys (one for each entry); equal keys in NameOrder.
std::vector<size_t> KeyOrder(const SourceList& list, const std::vector<uint64_t>& sortKeys);

// The key by which the file at path sorts by date: when it was taken (ReadTakenTime),
// else its file's last write time in local time, both as FILETIME counts; the largest
// key, so it comes last, when the file has neither.
uint64_t SortTime(const std::wstring& path);

// The three sorts of the list's context menu. The selection and the focus rectangle
// follow their entries; the first item shown stays.
void SortByName(HWND listBox, SourceList& list);
// The dates are read on a worker thread, behind the progress window when that takes
// longer than half a second (owner disabled meanwhile); its キャンセル leaves the list
// as it was.
void SortByDate(HWND owner, HWND listBox, SourceList& list);
void ReverseEntries(HWND listBox, SourceList& list);
