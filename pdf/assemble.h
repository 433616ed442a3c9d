#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "pdfwriter/pdf_writer.h"

enum class AssemblyOutcome { created, noImages, cancelled, failed };

// What one assembly made.
struct AssemblyResult {
    AssemblyOutcome outcome = AssemblyOutcome::failed;
    int pageCount = 0;
    std::vector<std::wstring> skipped;   // the entries that gave no page, in list order
    DWORD error = 0;                     // failed: the system error that ended the save, or 0
};

// How the caller follows and stops an assembly. Both may be left empty.
struct AssemblyControl {
    // Called on the assembling thread as entries are done: done of total.
    std::function<void(size_t done, size_t total)> progress;
    // Read between entries; once true the assembly ends as cancelled.
    const std::atomic<bool>* stop = nullptr;
};

// Builds the PDF of snapshot's entries, one page for each entry that decodes, in list
// order, under settings, and writes it at outputPath. Re-encoded entries' temporary
// JPEGs are made in workFolder and removed whatever the outcome. No file is written
// when no entry gives a page, when cancelled or when the save fails (a partial file is
// removed). Reads nothing process-wide, so it can run on any thread with COM.
AssemblyResult AssemblePdf(const SourceList& snapshot, const Settings& settings,
                           const wchar_t* outputPath, const wchar_t* workFolder,
                           const AssemblyControl& control = {});

// The writer's callbacks. ReadJpegBlock reads from the FILE* in param and answers 0
// when the seek fails or fewer bytes than asked were read; WritePdfBlock writes to
// the output file of the save in progress and answers 0 when that write fails.
int ReadJpegBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size);
int WritePdfBlock(FPDF_FILEWRITE* fileWrite, const void* data, uint32_t size);
