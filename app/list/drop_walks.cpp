#include "app/list/drop_walks.h"

#include <system_error>
#include <utility>

static void Walk(DropWalk& walk)
{
    walk.items = ExpandDroppedPaths(walk.dropped);
    walk.texts = MakeEntryTexts(walk.items.files, walk.font);
}

// The folder walk asks the imaging codecs for their extensions, which needs COM.
static void WalkOnWorker(DropWalk* walk, HWND window)
{
    const ComApartment com;
    Walk(*walk);
    SetEvent(walk->done.get());
    PostMessageW(window, MSG_DROP_WALKED, 0, 0);
}

void StartDropWalk(DropWalks& walks, HWND window, std::vector<std::wstring> dropped, int index,
                   HFONT font)
{
    auto walk = std::make_unique<DropWalk>();
    walk->dropped = std::move(dropped);
    walk->index = index;
    walk->font = font;
    walk->done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    bool started = false;
    if (walk->done) {
        try {
            walk->worker = std::thread(WalkOnWorker, walk.get(), window);
            started = true;
        } catch (const std::system_error&) {
            // Out of threads: the walk runs here.
        }
    }
    if (!started) {
        Walk(*walk);
        walk->done.reset();
    }
    walks.push_back(std::move(walk));
}

std::unique_ptr<DropWalk> TakeWalkedDrop(DropWalks& walks, DWORD wait)
{
    if (walks.empty())
        return nullptr;
    DropWalk& oldest = *walks.front();
    // A walk run here has no event: it is done.
    if (oldest.done && WaitForSingleObject(oldest.done.get(), wait) != WAIT_OBJECT_0)
        return nullptr;
    std::unique_ptr<DropWalk> walked = std::move(walks.front());
    walks.pop_front();
    if (walked->worker.joinable())
        walked->worker.join();
    return walked;
}
