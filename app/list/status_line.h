#pragma once
// The line under the list: how many pages the list gives (an entry's page count each)
// and, for a list that is not empty, about how large its PDF will be under the settings.
// Each file is measured once (its bytes, its pixel size, tag and stated resolution); a
// long list's new files are measured on a worker thread, so a change to the list never
// waits for them.
#include <windows.h>
#include <wincodec.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/list/file_list.h"
#include "app/messages.h"
#include "pdf/picture_measure.h"
#include "settings/settings_types.h"


// What the size of a file's page depends on.
struct FileMeasure {
    bool jpeg = false;       // embedded as it is unless scaled: its size is the file's
    uint64_t fileBytes = 0;
    uint64_t pixels = 0;     // the pixels decoded of another image; 0 when it does not open
    PictureMeasure picture;  // its size (0 when unknown), tag and stated resolution
};

// The worker owns paths and writes measures, then sets done; the UI thread reads
// measures only after done is set.
struct StatusMeasuring {
    std::vector<std::wstring> paths;
    std::vector<FileMeasure> measures;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread worker;
    StatusMeasuring() = default;
    StatusMeasuring(const StatusMeasuring&) = delete;
    StatusMeasuring& operator=(const StatusMeasuring&) = delete;
    // Stops the worker between files and waits for it.
    ~StatusMeasuring()
    {
        stop.store(true);
        if (worker.joinable())
            worker.join();
    }
};

struct StatusLine {
    HWND control = nullptr;   // the static control that shows the line
    HWND owner = nullptr;     // told of a worker's measures
    std::unordered_map<std::wstring, FileMeasure> measured;   // by path
    std::unique_ptr<StatusMeasuring> measuring;   // while a worker measures
};

// Makes status a new line for control, forgetting every measure, reported to owner.
void StartStatusLine(StatusLine& status, HWND owner, HWND control);
// Shows the line for list under settings (the paper, the resolution limit, the quality),
// after every change to either. A few new files are measured at once; more are left to a
// worker, and until its measures come the line shows the count alone.
void UpdateStatusLine(StatusLine& status, const SourceList& list, const Settings& settings);
// At MSG_STATUS_MEASURED: keeps the worker's measures and shows the line for list.
void OnStatusMeasured(StatusLine& status, const SourceList& list, const Settings& settings);
// Stops and waits for a worker, at the close.
void StopStatusLine(StatusLine& status);

// The file at path measured; factory is used for images other than JPEG files.
FileMeasure MeasureFile(IWICImagingFactory* factory, const std::wstring& path);
// The bytes the file's page adds to the PDF under settings, turned by hand quarterTurns:
// a JPEG file's own size while the resolution limit leaves it as it is; for a picture
// re-encoded, at the pixels it keeps, a fair guess from the quality (a percent) or, with
// 可逆圧縮, from what exact data of a photo take; a scaled JPEG at most its own size.
uint64_t EstimatedPageBytes(const FileMeasure& measure, const Settings& settings,
                            int quarterTurns = 0);
// "{N} 枚", and for N other than 0 "  約 {X} MB" after it, X in mebibytes: one
// decimal below 10, whole from there, never less than 0.1.
std::wstring StatusText(size_t pages, uint64_t bytes);
