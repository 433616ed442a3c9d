#pragma once
// The grid's thumbnails: a few worker threads, each with its own COM apartment and
// imaging factory, decode the pictures the grid wants, the first wanted first, and keep
// them in a cache of bounded size (the least recently used go first). Workers never
// touch a window: they post MSG_THUMBNAILS_DECODED to the receiver, and the UI thread
// takes what they made with TakeDecodedThumbnails. Everything here but the workers
// runs on the UI thread.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/messages.h"

// A picture wanted: the file at path, fitted into a square of size pixels, upright as
// its orientation tag asks (the hand turn is the grid's to draw).
struct ThumbnailKey {
    std::wstring path;
    int size = 0;
};
inline bool operator==(const ThumbnailKey& a, const ThumbnailKey& b)
{
    return a.size == b.size && a.path == b.path;
}

struct Thumbnail {
    HBITMAP bitmap = nullptr;  // the pool's; 32-bit top-down, upright, on white
    bool failed = false;       // the file does not decode: no picture will come
};

// The pool's own parts, shared by its workers and the UI thread; made and read only
// by the functions below.

// What says that a file is still the one a picture was made of.
struct ThumbnailStamp {
    ULONGLONG size = 0;
    ULONGLONG written = 0;
    bool found = false;
};

struct ThumbnailKeyHash {
    size_t operator()(const ThumbnailKey& key) const;
};

struct ThumbnailJob {
    ThumbnailKey key;
    bool verify = false;   // made already: decoded again only if the file changed
    ThumbnailStamp known;
};

struct MadeThumbnail {
    ThumbnailKey key;
    Thumbnail picture;
    ThumbnailStamp stamp;
};

struct CachedThumbnail {
    ThumbnailKey key;
    Thumbnail picture;
    ThumbnailStamp stamp;
    size_t bytes = 0;
    DWORD checkedAt = 0;
};

struct ThumbnailPool {
    ThumbnailPool() = default;
    ThumbnailPool(const ThumbnailPool&) = delete;
    ThumbnailPool& operator=(const ThumbnailPool&) = delete;
    ~ThumbnailPool();

    HWND receiver = nullptr;
    std::mutex lock;                       // guards what the workers share, down to stop
    std::condition_variable wake;
    std::deque<ThumbnailJob> waiting;               // in the order they are wanted
    std::vector<ThumbnailKey> running;     // being made
    std::vector<MadeThumbnail> done;                // made, not yet taken
    bool stop = false;
    std::vector<std::thread> workers;
    std::atomic<size_t> decodes{0};

    // The UI thread's alone: the cache, most recently used first.
    std::list<CachedThumbnail> cache;
    std::unordered_map<ThumbnailKey, std::list<CachedThumbnail>::iterator, ThumbnailKeyHash> index;
    size_t cacheBytes = 0;
    size_t usedBytes = 0;
};

// Starts at most workers threads (at least one, never more than the cores) that
// report to receiver, with a cache of at most cacheBytes of pictures. Null when no
// thread can be started.
std::unique_ptr<ThumbnailPool> StartThumbnailPool(HWND receiver, size_t workers, size_t cacheBytes);
// Joins the workers and deletes every picture. Call with the pool's receiver alive or not.
void StopThumbnailPool(std::unique_ptr<ThumbnailPool>& pool);

// What the grid wants now, in the order it wants it (the cells in view first, then a
// screen ahead in the direction of scrolling): pictures not in the cache are queued in
// that order and every earlier request not among them is dropped. A cached picture
// whose file has changed on disk since it was made (its size or last write time) is
// made again; until then the old one stays.
void WantThumbnails(ThumbnailPool& pool, const std::vector<ThumbnailKey>& wanted);
// The cached picture of key, marked as just used; null while it is not made yet.
const Thumbnail* FindThumbnail(ThumbnailPool& pool, const ThumbnailKey& key);
// On MSG_THUMBNAILS_DECODED: moves the pictures made since the last call into the
// cache and returns their keys, so that the grid repaints those cells alone.
std::vector<ThumbnailKey> TakeDecodedThumbnails(ThumbnailPool& pool);
// Decodes made since the pool started, for tests and the bench.
size_t ThumbnailDecodeCount(ThumbnailPool& pool);
// True while a picture is queued, being made or waits to be taken.
bool IsThumbnailPoolBusy(ThumbnailPool& pool);
