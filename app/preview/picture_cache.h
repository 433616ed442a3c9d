#pragma once
// The pictures the preview has decoded, kept by entry (path and hand turn) within a
// bound in bytes, so that going back and forth in the list decodes nothing again.
// The UI thread's alone.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "pdf/assemble.h"
#include "platform/handles.h"

// Enough for the current photo and a dozen more at a preview's size, whatever the
// photos' own size; a single picture larger than this is still kept while current.
constexpr uint64_t kPictureCacheBytes = 40ull * 1024 * 1024;
// Entries without pixels (files that do not decode) cost no bytes but are bounded too.
constexpr size_t kPictureCacheEntries = 256;

struct CachedPicture {
    SourceEntry entry;
    OwnedBitmap bitmap;        // upright, on white; null for a file that does not decode
    int width = 0;             // the bitmap's size
    int height = 0;
    bool fullSize = false;     // no larger decode can show more (so for no picture too)
    unsigned decodes = 0;      // decodes that went into this entry since it was kept
    uint64_t lastUse = 0;
};

struct PictureCache {
    std::vector<CachedPicture> pictures;
    uint64_t bytes = 0;
    uint64_t useClock = 0;
};

// The picture kept for entry, or null; the cache keeps it.
const CachedPicture* FindPicture(const PictureCache& cache, const SourceEntry& entry);

// True when picture shows in a box of boxWidth x boxHeight without being enlarged, or
// no larger decode would show more.
bool PictureCovers(const CachedPicture& picture, int boxWidth, int boxHeight);

// Marks entry's picture as just used, so it is the last to go.
void TouchPicture(PictureCache& cache, const SourceEntry& entry);

// Keeps bitmap (taken from the caller, null for a failed decode) as entry's picture,
// unless the one already kept is at least as large; then makes room, least recently
// used first, never removing current's picture.
void StorePicture(PictureCache& cache, const SourceEntry& entry, HBITMAP bitmap, bool fullSize,
                  const SourceEntry& current);

// Deletes every picture.
void ClearPictures(PictureCache& cache);
