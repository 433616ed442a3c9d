#pragma once
#include <windows.h>

#include "app/app_state.h"

// Builds the PDF of snapshot's decodable entries, one page each, and saves it at
// outputPath. False when no document could be made or the file could not be written
// completely; a partial file is removed.
bool AssemblePdf(const SourceList& snapshot, const Settings& settings, const wchar_t* outputPath);
