#pragma once
// A PDF for each run of a list's entries from one folder, one after another.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "pdf/assemble.h"
#include "settings/settings_types.h"

// One PDF to write: a run of the list's entries, and its full path.
struct FolderPdf {
    size_t first = 0;
    size_t count = 0;
    std::wstring path;
};

// What the PDFs made, together.
struct FolderPdfsResult {
    // created once every PDF was assembled (one without any page is not written),
    // cancelled when stopped, failed when the PDF at failedIndex could not be written.
    AssemblyOutcome outcome = AssemblyOutcome::created;
    size_t written = 0;                  // the PDFs written
    int pageCount = 0;                   // their pages, in all
    std::vector<std::wstring> skipped;   // the entries that gave no page, in list order
    size_t failedIndex = 0;
    DWORD error = 0;                     // failed: the system error, or 0
};

// How the caller follows and stops the PDFs. Both may be left empty.
struct FolderPdfsControl {
    // Called on the calling thread as the PDFs go on: the first PDF not yet finished
    // (the one being written), and done of total entries of all the PDFs.
    std::function<void(size_t pdf, size_t done, size_t total)> progress;
    // Read as the PDFs go on; once true the PDF being saved is finished, the others
    // are left unwritten (their old files as they were) and no other starts.
    const std::atomic<bool>* stop = nullptr;
};

// Assembles the PDF of each of pdfs from its run of list, under a copy of settings,
// as AssemblePdf does (the same safe replace: a PDF is either whole or as it was),
// temporary files in workFolder. The next PDF's pages are made while the one before
// it is saved; the saves keep the order of pdfs, and after a PDF that fails none is
// saved.
FolderPdfsResult AssembleFolderPdfs(const std::vector<SourceEntry>& list,
                                    const std::vector<FolderPdf>& pdfs, const Settings& settings,
                                    const wchar_t* workFolder,
                                    const FolderPdfsControl& control = {});
