#pragma once
#include <windows.h>

#include "pdf/assemble.h"
#include "settings/settings_types.h"

// The command フォルダーごとにPDFを作成...: a PDF for each run of consecutive entries of
// list from one folder, named after that folder, in a folder picked in the common item
// dialog (folders only; it proposes the folder that holds the first entry's folder).
// One question covers the PDFs that are there already; the PDFs are written one after
// another from copies of list and settings on a worker behind one progress window, each
// by the same safe replace as Create, temporary files in workFolder; a box says what
// came of them. Nothing of the caller's changes. Returns when the worker has ended.
void RunFolderPdfsCommand(HWND owner, const SourceList& list, const Settings& settings,
                          const wchar_t* workFolder);
