#pragma once
// Drops whose folders are walked on a worker thread, so that a long walk leaves the
// window answering. The drops land in the order they were made, each once its walk is
// done; the UI thread owns the queue and lands them.
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/list/file_list.h"
#include "app/messages.h"
#include "imagelist/folder_walk.h"
#include "platform/handles.h"


// One drop on its way: the worker owns dropped and writes items and texts, then sets
// done; the UI thread reads them only after done is set.
struct DropWalk {
    std::vector<std::wstring> dropped;
    int index = -1;            // where the drop lands; -1 at the end
    HFONT font = nullptr;      // the list's, which the texts are measured in
    DroppedItems items;
    EntryTexts texts;          // of items.files
    KernelHandle done;         // a manual-reset event
    std::thread worker;        // not joinable when the walk ran on the UI thread
    DropWalk() = default;
    DropWalk(const DropWalk&) = delete;
    DropWalk& operator=(const DropWalk&) = delete;
    // Waits for the walk to end.
    ~DropWalk()
    {
        if (worker.joinable())
            worker.join();
    }
};

// The drops whose walks have not landed yet, oldest first.
using DropWalks = std::deque<std::unique_ptr<DropWalk>>;

// Queues a drop of dropped (paths as dropped, folders among them) that lands at index,
// and starts its walk on a worker that reports to window; the files' texts are made
// there too, in font. When no thread can be started, all of it runs here before this
// returns.
void StartDropWalk(DropWalks& walks, HWND window, std::vector<std::wstring> dropped, int index,
                   HFONT font);
// Takes the oldest drop off the queue once its walk is done, waiting for it up to wait
// milliseconds. Null when the queue is empty or the oldest walk is still running.
std::unique_ptr<DropWalk> TakeWalkedDrop(DropWalks& walks, DWORD wait);
