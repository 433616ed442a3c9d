/*
 * Sorts the list by computing an order, a vector whose element i is the old index of the entry
 * that goes to place i, and handing it to ReorderEntries. Sorting by date first reads one key per
 * path through RunWithProgress, then orders by key with names breaking ties. The list itself is
 * touched only in that last step, so a stopped reading leaves it as it was.
 */
#include "app/list/list_sort.h"

#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>

#include "app/list/list_order.h"
#include "app/create/progress_window.h"
#include "app/list/taken_time.h"
#include "platform/long_path.h"

namespace {

constexpr wchar_t ReadingDatesText[] = L"撮影日時を読み取っています… %u / %u";

// Explorer's order, then the characters themselves, so that no two different texts tie.
int CompareLogically(const std::wstring& a, const std::wstring& b)
{
    // Numbers in the text compare by value here, so "2.jpg" comes before "10.jpg", and case is
    // ignored: "A.jpg" and "a.jpg" tie and are told apart below.
    const int logical = StrCmpLogicalW(a.c_str(), b.c_str());
    if (logical != 0)
        return logical;
    // CompareStringOrdinal returns 1, 2 or 3 for less, equal or greater; taking off CSTR_EQUAL (2)
    // makes that -1, 0 or 1.
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, FALSE) - CSTR_EQUAL;
}

// The folder counts only between files of the same name, so the result is 0 only for identical
// paths.
int CompareByName(const SourceEntry& a, const SourceEntry& b)
{
    const int names = CompareLogically(PathFindFileNameW(a.path.c_str()),
                                       PathFindFileNameW(b.path.c_str()));
    return names != 0 ? names : CompareLogically(a.path, b.path);
}

std::vector<size_t> Indices(size_t count)
{
    std::vector<size_t> indices(count);
    std::iota(indices.begin(), indices.end(), size_t(0));
    return indices;
}

uint64_t FileTimeCount(const FILETIME& time)
{
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The local time of the day the file was written, with that day's daylight saving.
bool LocalWriteTime(const std::wstring& path, uint64_t* sortKey)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(ExtendedLengthPath(path).c_str(), GetFileExInfoStandard, &data))
        return false;
    // SYSTEMTIME holds whole milliseconds, so files written within the same millisecond get equal
    // keys and fall back to name order.
    SYSTEMTIME universal = {};
    SYSTEMTIME local = {};
    FILETIME localTime = {};
    if (!FileTimeToSystemTime(&data.ftLastWriteTime, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) ||
        !SystemTimeToFileTime(&local, &localTime))
        return false;
    *sortKey = FileTimeCount(localTime);
    return true;
}

// The sort keys of paths, all of them, or none when stop was set first.
std::vector<uint64_t> ReadSortTimes(const std::vector<std::wstring>& paths,
                                    const std::atomic<bool>& stop,
                                    const std::function<void(size_t)>& progress)
{
    std::vector<uint64_t> keys;
    keys.reserve(paths.size());
    for (const std::wstring& path : paths) {
        // Looked at before each path, so a stop that comes while the last one is being read still
        // yields the full set. The empty result is how SortByDate tells that the reading was
        // stopped.
        if (stop)
            return {};
        keys.push_back(SortTime(path));
        progress(keys.size());
    }
    return keys;
}

}  // namespace

std::vector<size_t> NameOrder(const SourceList& list)
{
    std::vector<size_t> order = Indices(list.size());
    std::stable_sort(order.begin(), order.end(), [&list](size_t a, size_t b) {
        return CompareByName(list[a], list[b]) < 0;
    });
    return order;
}

// sortKeys runs parallel to list: keys {30, 10, 30} put entry 1 first, then entries 0 and 2 by
// name.
std::vector<size_t> KeyOrder(const SourceList& list, const std::vector<uint64_t>& sortKeys)
{
    std::vector<size_t> order = Indices(list.size());
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sortKeys[a] != sortKeys[b])
            return sortKeys[a] < sortKeys[b];
        return CompareByName(list[a], list[b]) < 0;
    });
    return order;
}

uint64_t SortTime(const std::wstring& path)
{
    uint64_t key = 0;
    if (ReadTakenTime(path, &key) || LocalWriteTime(path, &key))
        return key;
    // With neither time readable the entry gets the largest key and sorts to the end.
    return std::numeric_limits<uint64_t>::max();
}

void SortByName(HWND listBox, SourceList& list)
{
    ReorderEntries(listBox, list, NameOrder(list));
}

void SortByDate(HWND owner, HWND listBox, SourceList& list)
{
    // An empty list would also pass the size check at the end, since no keys would match no
    // entries.
    if (list.empty())
        return;
    std::vector<std::wstring> paths;
    paths.reserve(list.size());
    for (const SourceEntry& entry : list)
        paths.push_back(entry.path);
    // The work writes here by reference, so this must outlive every run of it.
    std::vector<uint64_t> keys;
    // The worker reads its own copy of the paths: the list is the UI thread's.
    const ProgressWork work = [paths = std::move(paths), &keys](
                                  const std::atomic<bool>& stop,
                                  const std::function<void(size_t)>& progress) {
        keys = ReadSortTimes(paths, stop, progress);
    };
    // When this returns false the same work runs on the calling thread, with a stop that is never
    // set and the progress ignored.
    if (!RunWithProgress(owner, ReadingDatesText, list.size(), work)) {
        const std::atomic<bool> never{false};
        work(never, [](size_t) {});
    }
    if (keys.size() == list.size())
        ReorderEntries(listBox, list, KeyOrder(list, keys));
}

// Turns the present order round without comparing anything, so doing it twice restores the list;
// three entries get the order {2, 1, 0}.
void ReverseEntries(HWND listBox, SourceList& list)
{
    std::vector<size_t> order = Indices(list.size());
    std::reverse(order.begin(), order.end());
    ReorderEntries(listBox, list, order);
}
