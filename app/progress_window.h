#pragma once
#include <windows.h>

#include <string>

#include "app/file_list.h"
#include "pdf/assemble.h"

// Runs AssemblePdf on a worker thread of its own and returns its result once that
// thread has ended. Meanwhile owner stays disabled and painted; when the work runs
// longer than half a second a modal progress window owned by owner shows how far it
// got, and its キャンセル button, Escape or close box stop the assembly.
AssemblyResult RunAssemblyWithProgress(HWND owner, const SourceList& snapshot,
                                       const Settings& settings, const std::wstring& outputPath,
                                       const std::wstring& workFolder);
