/*
 * Keeps decoded bitmaps by entry in an unsorted vector that is searched linearly. A running byte
 * total and a use counter, both held in the cache, decide when something must go and what goes
 * first. Storing can grow the vector or erase from it, so a pointer from FindPicture must not be
 * used after the next StorePicture.
 */
#include "app/preview/picture_cache.h"

#include <algorithm>

namespace {

uint64_t BytesOf(const CachedPicture& picture)
{
    return uint64_t(picture.width) * uint64_t(picture.height) * 4;
}

CachedPicture* FindKept(PictureCache& cache, const SourceEntry& entry)
{
    for (CachedPicture& picture : cache.pictures)
        if (picture.entry == entry)
            return &picture;
    return nullptr;
}

void Remove(PictureCache& cache, std::vector<CachedPicture>::iterator picture)
{
    // Subtracted before the erase, which destroys the picture the size is read from.
    cache.bytes -= BytesOf(*picture);
    cache.pictures.erase(picture);
}

bool OverBound(const PictureCache& cache)
{
    return cache.bytes > kPictureCacheBytes || cache.pictures.size() > kPictureCacheEntries;
}

void MakeRoom(PictureCache& cache, const SourceEntry& current)
{
    while (OverBound(cache)) {
        auto oldest = cache.pictures.end();
        for (auto picture = cache.pictures.begin(); picture != cache.pictures.end(); ++picture)
            if (!(picture->entry == current) &&
                (oldest == cache.pictures.end() || picture->lastUse < oldest->lastUse))
                oldest = picture;
        // Just the current picture is left, so the loop ends here even if the cache is still over
        // its bound.
        if (oldest == cache.pictures.end())
            return;
        Remove(cache, oldest);
    }
}

}  // namespace

const CachedPicture* FindPicture(const PictureCache& cache, const SourceEntry& entry)
{
    for (const CachedPicture& picture : cache.pictures)
        if (picture.entry == entry)
            return &picture;
    return nullptr;
}

// One side reaching the box is enough: a 400 x 300 picture in a 400 x 400 box is drawn at scale 1.
bool PictureCovers(const CachedPicture& picture, int boxWidth, int boxHeight)
{
    if (picture.fullSize)
        return true;
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    // Fitted into the box, the picture is not enlarged: the nearer edge's scale is at
    // most 1.
    return int64_t(boxWidth) <= picture.width || int64_t(boxHeight) <= picture.height;
}

void TouchPicture(PictureCache& cache, const SourceEntry& entry)
{
    if (CachedPicture* picture = FindKept(cache, entry))
        picture->lastUse = ++cache.useClock;
}

void StorePicture(PictureCache& cache, const SourceEntry& entry, HBITMAP bitmap, bool fullSize,
                  const SourceEntry& current)
{
    // Takes ownership first, so the early return below deletes a bitmap that is not kept.
    OwnedBitmap taken(bitmap);
    BITMAP size = {};
    if (bitmap)
        GetObjectW(bitmap, sizeof size, &size);
    CachedPicture* kept = FindKept(cache, entry);
    if (!kept) {
        cache.pictures.emplace_back();
        kept = &cache.pictures.back();
        kept->entry = entry;
    } else if (kept->fullSize || (kept->bitmap && size.bmWidth <= kept->width &&
                                  size.bmHeight <= kept->height)) {
        // A decode asked for before the larger one arrived.
        ++kept->decodes;
        kept->lastUse = ++cache.useClock;
        return;
    }
    // Takes out the replaced picture's bytes, 0 for a new entry; the new size is added below.
    cache.bytes -= BytesOf(*kept);
    kept->bitmap = std::move(taken);
    kept->width = size.bmWidth;
    kept->height = size.bmHeight;
    // A failed decode counts as full size, so PictureCovers accepts it and the file is not
    // requested again.
    kept->fullSize = fullSize || !kept->bitmap;
    ++kept->decodes;
    kept->lastUse = ++cache.useClock;
    cache.bytes += BytesOf(*kept);
    MakeRoom(cache, current);
}

void ClearPictures(PictureCache& cache)
{
    cache.pictures.clear();
    cache.bytes = 0;
}
