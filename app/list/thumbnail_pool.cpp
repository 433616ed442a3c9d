/*
 * Turns a list of wanted pictures into cached bitmaps, decoding on worker threads. WantThumbnails
 * rewrites the waiting queue; a worker moves a job to running, decodes it, puts the result in done
 * and posts a message; TakeDecodedThumbnails then moves done into the cache, where FindThumbnail
 * looks. One lock covers waiting, running, done and stop, while the cache and its index go without
 * it and so must stay on the thread that calls these functions. A bitmap has one owner at a time:
 * done first, then the cache.
 */
#include "app/list/thumbnail_pool.h"

#include <wrl/client.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "imaging/image_decode.h"
#include "imaging/image_transform.h"
#include "imaging/shown_picture.h"
#include "platform/handles.h"
#include "platform/long_path.h"

using Microsoft::WRL::ComPtr;

namespace {

// A cached picture is checked against its file at most this often.
constexpr DWORD kRecheckMilliseconds = 1000;
// What a failed file's entry counts for in the cache.
constexpr size_t kFailedBytes = 64;

// Two stamps of a missing file are equal, so a picture that failed for want of its file is not
// tried again until the file appears.
bool operator==(const ThumbnailStamp& a, const ThumbnailStamp& b)
{
    return a.found == b.found && a.size == b.size && a.written == b.written;
}

void DeletePicture(Thumbnail& picture)
{
    if (picture.bitmap)
        DeleteObject(picture.bitmap);
    picture.bitmap = nullptr;
}

ThumbnailStamp StampOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ThumbnailStamp stamp;
    if (!GetFileAttributesExW(ExtendedLengthPath(path).c_str(), GetFileExInfoStandard, &data))
        return stamp;
    stamp.found = true;
    // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes. Widening before
    // the shift keeps the high half.
    stamp.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.written = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
                    data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

// Counts the bitmap's pixel memory: 256 by 256 at 32 bits is 1024 bytes a row, 262144 in all.
size_t BytesOf(const Thumbnail& picture)
{
    BITMAP shape = {};
    if (!picture.bitmap || !GetObjectW(picture.bitmap, sizeof shape, &shape))
        return kFailedBytes;
    return size_t(shape.bmWidthBytes) * size_t(shape.bmHeight);
}

}  // namespace

namespace {

// Blocks until there is a job or the pool stops. Stop is tested first, so jobs still queued at
// shutdown are dropped. The key enters running under the same lock that takes it off waiting, so
// IsUnderWay cannot miss it in between.
bool TakeJob(ThumbnailPool& pool, ThumbnailJob& job)
{
    std::unique_lock<std::mutex> held(pool.lock);
    pool.wake.wait(held, [&] { return pool.stop || !pool.waiting.empty(); });
    if (pool.stop)
        return false;
    job = std::move(pool.waiting.front());
    pool.waiting.pop_front();
    pool.running.push_back(job.key);
    return true;
}

// The caller holds the lock.
void FinishJob(ThumbnailPool& pool, const ThumbnailKey& key)
{
    const auto found = std::find(pool.running.begin(), pool.running.end(), key);
    if (found != pool.running.end())
        pool.running.erase(found);
}

// The stamp is read before the decode, so a change during it shows at the next check.
bool Make(IWICImagingFactory* factory, const ThumbnailJob& job, MadeThumbnail& made)
{
    made.key = job.key;
    made.stamp = StampOf(job.key.path);
    // An unchanged file ends here without a decode, and the cached picture stays. A file deleted
    // since has another stamp, so it goes on to the decode.
    if (job.verify && made.stamp == job.known)
        return false;
    const wchar_t* path = job.key.path.c_str();
    ShownPicture picture;
    const HRESULT result = DecodeShownPicture(factory, path, ReadImageFileOrientation(path),
                                              UINT(job.key.size), UINT(job.key.size), &picture);
    made.picture.bitmap = picture.bitmap;
    made.picture.failed = FAILED(result) || !picture.bitmap;
    return true;
}

void RunWorker(ThumbnailPool* pool)
{
    const ComApartment com(COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory;
    CreateImagingFactory(factory.GetAddressOf());
    ThumbnailJob job;
    while (TakeJob(*pool, job)) {
        MadeThumbnail made;
        const bool madeOne = Make(factory.Get(), job, made);
        // Failed decodes count too; checks that found the file unchanged do not.
        if (madeOne)
            ++pool->decodes;
        {
            // Leaving running and entering done happen under one lock; in a gap between them
            // WantThumbnails would queue the same picture again.
            const std::lock_guard<std::mutex> held(pool->lock);
            FinishJob(*pool, job.key);
            if (madeOne)
                pool->done.push_back(std::move(made));
        }
        // Posted after the result is in done, so the receiver finds it there.
        if (madeOne)
            PostMessageW(pool->receiver, MSG_THUMBNAILS_DECODED, 0, 0);
    }
}

// The caller holds the lock. Keys compare path and size, so one file at 128 and at 256 pixels is
// two separate pictures.
bool IsUnderWay(const ThumbnailPool& pool, const ThumbnailKey& key)
{
    if (std::find(pool.running.begin(), pool.running.end(), key) != pool.running.end())
        return true;
    return std::any_of(pool.done.begin(), pool.done.end(),
                       [&](const MadeThumbnail& made) { return made.key == key; });
}

// Deletes the bitmap too, so a pointer FindThumbnail gave for this entry is dead afterwards. The
// list node goes last because its key is still needed to erase the index entry.
void Forget(ThumbnailPool& pool, std::list<CachedThumbnail>::iterator place)
{
    pool.usedBytes -= place->bytes;
    DeletePicture(place->picture);
    pool.index.erase(place->key);
    pool.cache.erase(place);
}

// Takes over the bitmap of made. A remade picture replaces the old entry, even when the new decode
// failed.
void Keep(ThumbnailPool& pool, MadeThumbnail& made)
{
    const auto found = pool.index.find(made.key);
    if (found != pool.index.end())
        Forget(pool, found->second);
    CachedThumbnail cached{made.key, made.picture, made.stamp, BytesOf(made.picture), GetTickCount()};
    pool.usedBytes += cached.bytes;
    pool.cache.push_front(std::move(cached));
    pool.index.emplace(made.key, pool.cache.begin());
}

// The least recently used go until the cache fits, but never the newest picture.
void TrimCache(ThumbnailPool& pool)
{
    // With a limit of 1000000 bytes, four pictures of 262144 make 1048576, so one goes and 786432
    // remain. A single picture over the limit stays.
    while (pool.usedBytes > pool.cacheBytes && pool.cache.size() > 1)
        Forget(pool, std::prev(pool.cache.end()));
}

}  // namespace

size_t ThumbnailKeyHash::operator()(const ThumbnailKey& key) const
{
    return std::hash<std::wstring>()(key.path) ^ (size_t(key.size) * 0x9e3779b97f4a7c15ull);
}

// Stop is set under the lock so that no worker can miss the wake between testing it and going to
// sleep. Joining waits for decodes in progress; only then can nothing more be added to done, and
// the bitmaps can go.
ThumbnailPool::~ThumbnailPool()
{
    {
        const std::lock_guard<std::mutex> held(lock);
        stop = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    for (MadeThumbnail& made : done)
        DeletePicture(made.picture);
    for (CachedThumbnail& cached : cache)
        DeletePicture(cached.picture);
}

std::unique_ptr<ThumbnailPool> StartThumbnailPool(HWND receiver, size_t workers, size_t cacheBytes)
{
    std::unique_ptr<ThumbnailPool> pool(new (std::nothrow) ThumbnailPool);
    if (!pool)
        return nullptr;
    // Set before the first thread starts, as workers read receiver without the lock.
    pool->receiver = receiver;
    pool->cacheBytes = cacheBytes;
    // hardware_concurrency may return 0, which would make the clamp's upper bound less than its
    // lower one. On 2 cores, 4 workers asked for become 2, and 0 become 1.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = std::clamp<size_t>(workers, 1, cores);
    try {
        for (size_t started = 0; started < count; ++started)
            pool->workers.emplace_back(RunWorker, pool.get());
    } catch (const std::system_error&) {
        // Out of threads: the ones started do the work; with none the grid shows no pictures.
        if (pool->workers.empty())
            return nullptr;
    }
    return pool;
}

void StopThumbnailPool(std::unique_ptr<ThumbnailPool>& pool)
{
    pool.reset();
}

void WantThumbnails(ThumbnailPool& pool, const std::vector<ThumbnailKey>& wanted)
{
    const DWORD now = GetTickCount();
    {
        const std::lock_guard<std::mutex> held(pool.lock);
        // Only jobs not yet begun are dropped; those running finish and reach the cache.
        pool.waiting.clear();
        // The same file listed twice is wanted for two cells, made once.
        std::unordered_set<ThumbnailKey, ThumbnailKeyHash> queued;
        for (const ThumbnailKey& key : wanted) {
            if (IsUnderWay(pool, key) || !queued.insert(key).second)
                continue;
            const auto found = pool.index.find(key);
            if (found == pool.index.end()) {
                pool.waiting.push_back({key, false, {}});
                continue;
            }
            CachedThumbnail& cached = *found->second;
            // Unsigned subtraction stays right when the tick count wraps: checked 200 ms before
            // the wrap and asked 200 ms after it gives 400, still too soon.
            if (now - cached.checkedAt < kRecheckMilliseconds)
                continue;
            cached.checkedAt = now;
            // The job carries a copy of the stamp, so the worker never reads the cache.
            pool.waiting.push_back({key, true, cached.stamp});
        }
    }
    pool.wake.notify_all();
}

// A file that failed gives a non-null result with failed set and no bitmap. The pointer holds only
// until the entry is replaced or trimmed, which TakeDecodedThumbnails may do.
const Thumbnail* FindThumbnail(ThumbnailPool& pool, const ThumbnailKey& key)
{
    const auto found = pool.index.find(key);
    if (found == pool.index.end())
        return nullptr;
    // Splicing relinks the node without moving it, so the iterators in index stay valid.
    pool.cache.splice(pool.cache.begin(), pool.cache, found->second);
    return &found->second->picture;
}

std::vector<ThumbnailKey> TakeDecodedThumbnails(ThumbnailPool& pool)
{
    std::vector<MadeThumbnail> made;
    {
        const std::lock_guard<std::mutex> held(pool.lock);
        // Empties done in one go, so the cache work below runs without holding up the workers.
        // When several messages were posted for one batch, the later calls find nothing and return
        // no keys.
        made = std::exchange(pool.done, {});
    }
    std::vector<ThumbnailKey> keys;
    keys.reserve(made.size());
    for (MadeThumbnail& picture : made) {
        keys.push_back(picture.key);
        Keep(pool, picture);
    }
    // Trimmed once after the whole batch, so a returned key may already have lost its picture if
    // the batch alone exceeds the limit.
    TrimCache(pool);
    return keys;
}

size_t ThumbnailDecodeCount(ThumbnailPool& pool)
{
    return pool.decodes.load();
}

bool IsThumbnailPoolBusy(ThumbnailPool& pool)
{
    const std::lock_guard<std::mutex> held(pool.lock);
    return !pool.waiting.empty() || !pool.running.empty() || !pool.done.empty();
}
