#pragma once
// Internal to the assembly: worker threads that measure, decode and re-encode the
// entries of a list ahead of the thread that builds the pages, in list order.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/assemble.h"
#include "pdfwriter/pdf_writer.h"
#include "pdfwriter/resolution_reader.h"
#include "settings/settings_types.h"

// What a worker found out about one entry: enough for its page, and where its JPEG
// data are for the save. width and height are the data's as stored.
struct PreparedEntry {
    bool admitted = false;             // the entry gives a page
    UINT width = 0;                    // the frame's own pixel size, for the layout
    UINT height = 0;
    int orientation = 1;               // the EXIF turn or flip the page gives the data
    std::wstring dataPath;             // the JPEG data: the source or its temporary JPEG
    bool temporary = false;            // dataPath is a temporary file of this assembly
    bool lossless = false;             // dataPath holds Flate image data of form, no JPEG
    FPDF_FLATEFORM form = {};
    uint32_t length = 0;               // the JPEG's bytes, SOI to EOI, at dataPath's start
    uint32_t fileLength = 0;           // dataPath's whole length when admitted
    std::vector<unsigned char> header; // dataPath's first bytes as the header walk read them
    DWORD saveError = 0;               // why the data could not be opened again at the save
    HRESULT failure = S_OK;            // why a re-encode gave no page: the step that failed
    ImageResolution resolution;        // what the file states, in the shown picture's axes
};

// One page to make: a page of an entry's file (frame 0 but for a TIFF of several).
struct PageSource {
    SourceEntry entry;
    UINT frame = 0;
};

struct EntryPool;
void StopEntryPool(EntryPool* pool);
struct EntryPoolStopper {
    void operator()(EntryPool* pool) const { StopEntryPool(pool); }
};
using EntryPoolPtr = std::unique_ptr<EntryPool, EntryPoolStopper>;

// Starts the workers on entries, quality from settings, temporary JPEGs in
// workFolder. The pool reads entries and settings until it is stopped. Null when
// no thread can be started.
EntryPoolPtr StartEntryPool(const std::vector<PageSource>& entries, const Settings& settings,
                            const wchar_t* workFolder);

// Waits until entry index (taken in order, each once) is prepared and returns it; it
// stays valid until the pool is stopped. Null when stop became true meanwhile.
PreparedEntry* WaitForEntry(EntryPool& pool, size_t index, const std::atomic<bool>* stop);

// Stopping (by the pointer's deleter) lets the workers end the entries in flight,
// joins them, removes every temporary JPEG they made and frees the pool.
