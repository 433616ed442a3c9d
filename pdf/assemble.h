#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_types.h"

// One entry of the list: a file, and the turn given to it by hand.
struct SourceEntry {
    SourceEntry(std::wstring file = {}, int turns = 0) : path(std::move(file)), quarterTurns(turns) {}
    std::wstring path;
    int quarterTurns = 0;   // clockwise, 0..3, on top of what the file's orientation tag asks
    unsigned pageCount = 1; // the pages the file gives, read when the entry is added: a TIFF's frames
};
inline bool operator==(const SourceEntry& a, const SourceEntry& b)
{
    return a.path == b.path && a.quarterTurns == b.quarterTurns;
}

// The entries in page order.
using SourceList = std::vector<SourceEntry>;

enum class AssemblyOutcome { created, noImages, cancelled, failed };

// What one assembly made.
struct AssemblyResult {
    AssemblyOutcome outcome = AssemblyOutcome::failed;
    int pageCount = 0;
    std::vector<std::wstring> skipped;   // the entries that gave no page, in list order
    std::vector<HRESULT> skipReasons;    // for each of skipped, the step that failed
    DWORD error = 0;                     // failed: the system error that ended the save, or 0
};

// How the caller follows and stops an assembly. Each may be left empty.
struct AssemblyControl {
    // Called on the assembling thread as entries are done: done of total.
    std::function<void(size_t done, size_t total)> progress;
    // Read between entries; once true the assembly ends as cancelled.
    const std::atomic<bool>* stop = nullptr;
    // Called on the assembling thread once every page is made and written into the new
    // file, before that file is ended and put in place (the pool's workers are idle by
    // then): false ends the assembly as cancelled, the file at outputPath untouched. No
    // stop is read after it.
    std::function<bool()> saving;
};

// How the assembly tells the kinds of file apart, by the name alone: a JPEG is
// embedded as it is, a TIFF gives a page for each of its pages.
bool HasJpegName(const std::wstring& path);
bool HasTiffName(const std::wstring& path);

// Builds the PDF of snapshot's entries, one page for each entry that gives one, in
// list order, under a copy of settings, and writes it at outputPath. JPEG files are
// measured by their header and embedded as they are, an EXIF turn or flip and the
// entry's own turn done by the image's matrix; other images are decoded, turned
// upright and as the entry asks, composed over white and re-encoded by worker threads
// into temporary JPEGs (or exact data) in workFolder, removed at the end whatever the
// outcome. A picture with more pixels an inch as drawn than settings.maxDpi is scaled
// down to it on the way (a JPEG decoded at a DCT scale, area-averaged and re-encoded,
// turned still by the matrix); its page is laid out as without. The new file is written
// beside outputPath and replaces it in one step only when complete: when no entry
// gives a page, when cancelled or when the save fails, an existing file there stays
// as it was and nothing is left behind. Reads nothing process-wide, so it can run on
// any thread; it needs no COM on the calling thread.
// As settings ask, the PDF is bound on the right, opens in spreads, and, when its pages
// come from more than one folder, has a bookmark for each run of consecutive pages
// from one folder (pdf/folder_runs.h), titled with its name, opening its first page.
AssemblyResult AssemblePdf(const std::vector<SourceEntry>& snapshot, const Settings& settings,
                           const wchar_t* outputPath, const wchar_t* workFolder,
                           const AssemblyControl& control = {});
// The same for files without a turn of their own.
AssemblyResult AssemblePdf(const std::vector<std::wstring>& paths, const Settings& settings,
                           const wchar_t* outputPath, const wchar_t* workFolder,
                           const AssemblyControl& control = {});
