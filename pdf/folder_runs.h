#pragma once
// The folders the entries of a list come from, as the outline and a PDF for each
// folder take them: by the folder part of each path, not by walks or drops.
#include <cstddef>
#include <string>
#include <vector>

#include "pdf/assemble.h"

// The name of the folder that holds the file at path: "第1巻" of
// "D:\scans\第1巻\001.jpg", "D:" of a file at a drive's root, "share" of one at the
// root of "\\server\share".
std::wstring FolderNameOf(const std::wstring& path);

// True when the files at a and b lie in the same folder: their folder parts are the
// same name as Windows compares names (case aside).
bool InSameFolder(const std::wstring& a, const std::wstring& b);

// A run of consecutive entries of a list from one folder.
struct FolderRun {
    size_t first = 0;     // the index of its first entry
    size_t count = 0;
    std::wstring name;    // the folder's name, as its first entry's path spells it
};

// The runs of consecutive entries from the same folder, in list order; none for an
// empty list.
std::vector<FolderRun> SplitIntoFolderRuns(const std::vector<SourceEntry>& entries);

// A file name for each run's PDF, in the order of runs: the folder's name and ".pdf"
// ("第1巻.pdf"), a later run whose name is taken (case aside) numbered from 2
// ("第1巻 (2).pdf"); no two alike. A character no file name may hold (a drive's
// "D:") becomes "_", and a name Windows keeps for a device ("CON", "nul.1") gets a "_"
// before it ("_CON.pdf"). A name longer than a file name may be is cut to fit.
std::vector<std::wstring> FolderPdfNames(const std::vector<FolderRun>& runs);
