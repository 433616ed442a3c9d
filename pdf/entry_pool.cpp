#include "pdf/entry_pool.h"

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "imaging/image_decode.h"
#include "imaging/image_strips.h"
#include "imaging/image_transform.h"
#include "imaging/jpeg_scaled_decoder.h"
#include "imaging/scaled_encode.h"
#include "pdf/jpeg_data.h"
#include "pdf/orientation.h"
#include "pdf/picture_measure.h"
#include "pdf/picture_resolution.h"
#include "pdfwriter/exif_reader.h"
#include "pdfwriter/jpeg_reader.h"
#include "platform/handles.h"
#include "platform/long_path.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr unsigned kMaxWorkers = 8;
// Decoded bitmaps alive at once across all workers: room for two at the pixel
// budget, so that even eight workers on eight huge images stay within it.
constexpr uint64_t kDecodeMemoryBudget = 512ull * 1024 * 1024;

// Bytes of decoded bitmaps in flight, shared by the workers of one pool.
struct DecodeRoom {
    std::mutex mutex;
    std::condition_variable freed;
    uint64_t used = 0;
};

// One worker's claim on the room, made while it decodes: room for bitmaps of the
// decoded size at once.
struct RoomClaim {
    DecodeRoom* room;
    uint64_t bitmaps = 1;
    uint64_t bytes = 0;
};

// Waits until the bitmap fits; a bitmap larger than the whole budget waits for an
// empty room rather than failing.
void ClaimRoom(void* context, uint64_t bytes)
{
    RoomClaim& claim = *static_cast<RoomClaim*>(context);
    DecodeRoom& room = *claim.room;
    bytes *= claim.bitmaps;
    std::unique_lock<std::mutex> lock(room.mutex);
    room.freed.wait(lock, [&] { return room.used == 0 || room.used + bytes <= kDecodeMemoryBudget; });
    room.used += bytes;
    claim.bytes = bytes;
}

void ReleaseRoom(RoomClaim& claim)
{
    if (claim.bytes == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(claim.room->mutex);
        claim.room->used -= claim.bytes;
    }
    claim.bytes = 0;
    claim.room->freed.notify_all();
}

}  // namespace

struct EntryPool {
    const std::vector<PageSource>* entries = nullptr;
    Settings settings;
    std::wstring workFolder;
    std::vector<PreparedEntry> prepared;
    std::vector<char> ready;          // per entry, guarded by mutex
    std::mutex mutex;
    std::condition_variable changed;
    size_t nextToTake = 0;            // guarded by mutex
    size_t nextToUse = 0;             // the entry the page builder waits for
    size_t lead = 0;                  // how far workers may run ahead of it
    bool stopping = false;            // guarded by mutex
    DecodeRoom room;
    std::vector<std::thread> workers;
};

namespace {

// Admits the JPEG file at path only when it is whole: a walk through every scan
// reaches its end marker with data enough for every block of the frame, and the
// writer's header walk takes it. Keeps the header bytes, so that the page's load reads
// nothing again; what follows the end marker (a phone's appended video) is left out.
bool AdmitJpegFile(const std::wstring& path, PreparedEntry& entry)
{
    FPDF_FILEACCESS access{};
    JpegStream stream = OpenJpegData(path.c_str(), access);
    JpegInfo info;
    uint32_t jpegLength = 0;
    if (!stream || !WalkWholeJpeg(access, info, jpegLength) ||
        !ReadJpegHeader(access, entry.header, info)) {
        entry.header.clear();
        return false;
    }
    entry.width = UINT(info.width);
    entry.height = UINT(info.height);
    entry.length = jpegLength;
    entry.fileLength = access.m_FileLen;
    entry.dataPath = path;
    entry.admitted = true;
    return true;
}

// Gives the entry a new temporary file of its own (a JPEG, or lossless data), removed
// with the pool whatever is written into it; the system's reason when none can be made.
HRESULT StartTemporaryJpeg(const EntryPool& pool, PreparedEntry& entry)
{
    const std::wstring jpeg = CreateUniqueFile(pool.workFolder, entry.lossless ? L"qwl" : L"qwj");
    if (jpeg.empty())
        return HRESULT_FROM_WIN32(GetLastError() != 0 ? GetLastError() : ERROR_CANNOT_MAKE);
    entry.temporary = true;
    entry.dataPath = jpeg;
    return S_OK;
}

// How the entry's temporary file is written: as the settings ask.
PictureFile EntryFile(const EntryPool& pool, PreparedEntry& entry)
{
    return {entry.dataPath.c_str(), entry.lossless, pool.settings.quality, &entry.form};
}

// The pixel size, in the axes of the picture as shown, at which a picture of shown
// size goes into the page under the settings' resolution limit.
FrameSize ShownTarget(const EntryPool& pool, const PreparedEntry& entry, ImageSize shown)
{
    const ImageSize target =
        EmbeddedPictureSize(pool.settings, shown.width, shown.height, entry.resolution);
    return {UINT(target.width), UINT(target.height)};
}

// Decodes the whole image, turns it upright and encodes it into the entry's
// temporary JPEG, scaled to the resolution limit: a turn needs every row at hand.
HRESULT EncodeTurned(const EntryPool& pool, IWICImagingFactory* factory,
                     const PageSource& source, int orientation, const DecodeLimits& limits,
                     FrameSize& frame, PreparedEntry& entry)
{
    HBITMAP stored = nullptr;
    HRESULT status = DecodeImageFile(factory, source.entry.path.c_str(), source.frame, limits,
                                     &frame, &stored);
    if (FAILED(status))
        return status;
    const OwnedBitmap bitmap(UprightOnWhite(stored, orientation));
    // A turn that could not be made would give a page of the wrong shape.
    if (bitmap.get() == stored)
        return E_OUTOFMEMORY;
    status = StartTemporaryJpeg(pool, entry);
    if (FAILED(status))
        return status;
    const FrameSize target = ShownTarget(
        pool, entry, DisplayedImageSize(orientation, int(frame.width), int(frame.height)));
    return WriteSectionScaled(bitmap.get(), target, EntryFile(pool, entry));
}

// The streamed re-encode of an image that needs no turn, scaled to the resolution limit.
HRESULT EncodeUpright(const EntryPool& pool, IWICImagingFactory* factory,
                      const PageSource& source, const DecodeLimits& limits, FrameSize& frame,
                      PreparedEntry& entry)
{
    ImageStrips strips;
    HRESULT status = OpenImageStrips(factory, source.entry.path.c_str(), source.frame, limits, strips);
    if (FAILED(status))
        return status;
    frame = strips.image.own;
    status = StartTemporaryJpeg(pool, entry);
    if (FAILED(status))
        return status;
    const FrameSize target = ShownTarget(pool, entry, {int(frame.width), int(frame.height)});
    return WriteStripsScaled(strips, target, EntryFile(pool, entry));
}

// Admits the lossless data the entry's encode wrote, by their length alone: the load
// reads them again.
bool AdmitLosslessData(PreparedEntry& entry)
{
    FPDF_FILEACCESS access{};
    const JpegStream stream = OpenJpegData(entry.dataPath.c_str(), access);
    if (!stream)
        return false;
    entry.length = access.m_FileLen;
    entry.fileLength = access.m_FileLen;
    entry.admitted = true;
    return true;
}

// The resolution the source states for its page, in the axes of the picture as
// shown (a quarter turn, orientation 5 to 8, exchanges them), when the page takes the
// size it states; none otherwise. An admitted JPEG's header, where its resolution is,
// is at hand already.
ImageResolution PageResolution(const EntryPool& pool, const PageSource& source,
                               const PreparedEntry& entry, int orientation)
{
    if (!pool.settings.imageSizePage || !pool.settings.pageFromResolution)
        return {};
    ImageResolution resolution;
    if (!entry.temporary && !entry.header.empty()) {
        resolution = ReadImageResolution(entry.header.data(), entry.header.size());
    } else {
        resolution = ReadFileResolution(source.entry.path.c_str(), source.frame);
    }
    if (orientation >= 5 && orientation <= 8)
        std::swap(resolution.xDpi, resolution.yDpi);
    return resolution;
}

// Decodes the entry once and re-encodes it into a temporary JPEG of its own, turned
// upright, composed over white and scaled to the resolution limit, so that its page
// places it as it is. An image that needs no turn streams from decoder to encoder. Any
// failed step, encode and reread included, leaves the entry without a page.
void ReencodeEntry(EntryPool& pool, IWICImagingFactory* factory, const PageSource& source,
                   PreparedEntry& entry)
{
    // A refused .jpg or another name for a JPEG still carries its tag.
    const int orientation = TurnOrientation(ReadImageFileOrientation(source.entry.path.c_str()),
                                            source.entry.quarterTurns);
    entry.resolution = PageResolution(pool, source, entry, orientation);
    // A turn copies the bitmap into a second one before the first is freed.
    RoomClaim claim{&pool.room, orientation == 1 ? 1u : 2u};
    DecodeLimits limits = kFullSizeDecode;
    limits.reserve = ClaimRoom;
    limits.reserveContext = &claim;
    FrameSize frame = {};
    entry.lossless = pool.settings.lossless;
    entry.failure = orientation == 1
                        ? EncodeUpright(pool, factory, source, limits, frame, entry)
                        : EncodeTurned(pool, factory, source, orientation, limits, frame, entry);
    ReleaseRoom(claim);
    if (FAILED(entry.failure))
        return;
    const bool admitted =
        entry.lossless ? AdmitLosslessData(entry) : AdmitJpegFile(entry.dataPath, entry);
    if (!admitted) {
        entry.failure = WINCODEC_ERR_BADHEADER;
        return;
    }
    // A scaled-down decode still gets the page of the full-size image.
    const ImageSize shown = DisplayedImageSize(orientation, int(frame.width), int(frame.height));
    entry.width = UINT(shown.width);
    entry.height = UINT(shown.height);
}

// A JPEG with more pixels than its page keeps: decoded at a DCT scale, area-averaged to
// the pixels it keeps and encoded into a temporary file of the entry's, in its stored
// axes, so that the page shows it as the tag and the turn ask, as it would the file.
// The layout keeps the file's own size. False when libjpeg-turbo leaves the file to WIC.
bool ScaleJpegEntry(EntryPool& pool, const PageSource& source, FrameSize target,
                    PreparedEntry& entry)
{
    const UINT fullWidth = entry.width;
    const UINT fullHeight = entry.height;
    entry.admitted = false;
    entry.header = std::vector<unsigned char>();
    entry.lossless = pool.settings.lossless;
    entry.failure = StartTemporaryJpeg(pool, entry);
    if (FAILED(entry.failure))
        return true;
    RoomClaim claim{&pool.room};
    DecodeLimits limits = kFullSizeDecode;
    limits.reserve = ClaimRoom;
    limits.reserveContext = &claim;
    entry.failure = WriteJpegFileScaled(source.entry.path.c_str(), target, limits,
                                        EntryFile(pool, entry));
    ReleaseRoom(claim);
    if (entry.failure == kJpegNeedsOtherDecoder)
        return false;
    if (FAILED(entry.failure))
        return true;
    if (!(entry.lossless ? AdmitLosslessData(entry) : AdmitJpegFile(entry.dataPath, entry))) {
        entry.failure = WINCODEC_ERR_BADHEADER;
        return true;
    }
    entry.width = fullWidth;
    entry.height = fullHeight;
    return true;
}

// The page's data: a whole JPEG as it is unless the resolution limit takes pixels
// away, anything else re-encoded.
void PrepareEntry(EntryPool& pool, IWICImagingFactory* factory, size_t index)
{
    const PageSource& source = (*pool.entries)[index];
    PreparedEntry& entry = pool.prepared[index];
    // A JPEG whose header the writer refuses still gets its picture re-encoded.
    if (!HasJpegName(source.entry.path) || !AdmitJpegFile(source.entry.path, entry)) {
        ReencodeEntry(pool, factory, source, entry);
        return;
    }
    // The bytes go in as stored; the page's matrix shows them as the tag and the entry's
    // turn ask.
    entry.orientation = TurnOrientation(ReadJpegOrientation(entry.header.data(), entry.header.size()),
                                        source.entry.quarterTurns);
    entry.resolution = PageResolution(pool, source, entry, entry.orientation);
    const ImageSize shown = DisplayedImageSize(entry.orientation, int(entry.width), int(entry.height));
    const FrameSize target = ShownTarget(pool, entry, shown);
    if (target.width == UINT(shown.width) && target.height == UINT(shown.height))
        return;
    const ImageSize stored = DisplayedImageSize(entry.orientation, int(target.width), int(target.height));
    if (ScaleJpegEntry(pool, source, {UINT(stored.width), UINT(stored.height)}, entry))
        return;
    // A CMYK or 12-bit JPEG: WIC decodes it, upright. The data path keeps its room.
    DeleteFileW(ExtendedLengthPath(entry.dataPath).c_str());
    std::wstring dataPath = std::move(entry.dataPath);
    entry = PreparedEntry();
    entry.dataPath = std::move(dataPath);
    entry.dataPath.clear();
    ReencodeEntry(pool, factory, source, entry);
}

// The next entry for a worker, in list order, or none when the pool stops or all
// are taken. Waits while the workers are too far ahead of the page builder.
bool TakeEntry(EntryPool& pool, size_t& index)
{
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.changed.wait(lock, [&] {
        return pool.stopping || pool.nextToTake >= pool.entries->size() ||
               pool.nextToTake < pool.nextToUse + pool.lead;
    });
    if (pool.stopping || pool.nextToTake >= pool.entries->size())
        return false;
    index = pool.nextToTake++;
    return true;
}

void MarkReady(EntryPool& pool, size_t index)
{
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.ready[index] = 1;
    }
    pool.changed.notify_all();
}

// Each worker has its own COM apartment and imaging factory.
void RunWorker(EntryPool* pool)
{
    const ComApartment com;
    ComPtr<IWICImagingFactory> factory;
    CreateImagingFactory(factory.GetAddressOf());
    size_t index = 0;
    // Without a factory JPEG sources still get their pages; decodes then fail.
    while (TakeEntry(*pool, index)) {
        PrepareEntry(*pool, factory.Get(), index);
        MarkReady(*pool, index);
    }
}

unsigned WorkerCount(size_t entries)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::min<size_t>({cores, kMaxWorkers, std::max<size_t>(entries, 1)}));
}

std::wstring WorkFolderOrTemp(const wchar_t* workFolder)
{
    if (workFolder && workFolder[0])
        return workFolder;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

// Gives each entry's data path its room before the workers start. A string a worker
// allocated for the page it prepares, among the blocks of file data it and the page
// builder free, would keep Wine's heap from taking those blocks again: the heap grew
// by some 10 KB a page that way.
void ReserveDataPaths(EntryPool& pool)
{
    const size_t temporaryLength = pool.workFolder.size() + 16;   // folder\qwjXXXXXXXX.tmp
    for (size_t index = 0; index < pool.prepared.size(); ++index) {
        const size_t sourceLength = (*pool.entries)[index].entry.path.size();
        pool.prepared[index].dataPath.reserve(std::max(sourceLength, temporaryLength));
    }
}

}  // namespace

EntryPoolPtr StartEntryPool(const std::vector<PageSource>& entries, const Settings& settings,
                            const wchar_t* workFolder)
{
    EntryPoolPtr pool(new EntryPool);
    pool->entries = &entries;
    pool->settings = settings;
    pool->workFolder = WorkFolderOrTemp(workFolder);
    pool->prepared.resize(entries.size());
    ReserveDataPaths(*pool);
    pool->ready.assign(entries.size(), 0);
    const unsigned count = WorkerCount(entries.size());
    pool->lead = 2 * size_t(count) + 2;
    for (unsigned worker = 0; worker < count; ++worker) {
        try {
            pool->workers.emplace_back(RunWorker, pool.get());
        } catch (const std::system_error&) {
            break;
        }
    }
    if (pool->workers.empty())
        return nullptr;
    return pool;
}

PreparedEntry* WaitForEntry(EntryPool& pool, size_t index, const std::atomic<bool>* stop)
{
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.nextToUse = index;
    pool.changed.notify_all();
    // The stop flag has no one to signal it, so it is looked at every few moments.
    while (!pool.ready[index]) {
        if (stop && stop->load())
            return nullptr;
        pool.changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    return &pool.prepared[index];
}

void StopEntryPool(EntryPool* pool)
{
    if (!pool)
        return;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->stopping = true;
    }
    pool->changed.notify_all();
    for (std::thread& worker : pool->workers)
        worker.join();
    for (const PreparedEntry& entry : pool->prepared) {
        if (entry.temporary)
            DeleteFileW(ExtendedLengthPath(entry.dataPath).c_str());
    }
    delete pool;
}
