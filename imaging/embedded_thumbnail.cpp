/*
 * Gets a small picture of a JPEG file from the thumbnail in its Exif data, which spares decoding
 * the photo itself. One read of the file's front supplies both the photo's size and the thumbnail,
 * and the two are compared before anything is decoded. The result holds the thumbnail's pixels but
 * reports the photo's dimensions.
 */
#include "imaging/embedded_thumbnail.h"

#include <cstdint>
#include <new>
#include <vector>

#include "pdfwriter/exif_reader.h"
#include "pdfwriter/jpeg_reader.h"
#include "pdfwriter/memory_access.h"
#include "platform/handles.h"
#include "platform/long_path.h"

namespace {

// Cameras put their Exif segment (at most 64 KiB) right after SOI; what lies beyond
// the front of the file is not looked for.
constexpr DWORD kFrontBytes = 256 * 1024;

bool ReadAt(HANDLE file, uint64_t position, void* buffer, DWORD size, DWORD& read)
{
    LARGE_INTEGER offset = {};
    offset.QuadPart = LONGLONG(position);
    // ReadFile also succeeds when the file ends early, so callers must compare read with the size
    // they asked for.
    return SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) &&
           ReadFile(file, buffer, size, &read, nullptr);
}

// The front of the file, and whether its last two bytes are EOI.
bool ReadFrontAndEnd(const wchar_t* path, std::vector<unsigned char>& front)
{
    const FileHandle file(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    // SOI and EOI take two bytes each; the minimum also keeps the position of the last two bytes
    // from going negative.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 4)
        return false;
    unsigned char end[2] = {};
    DWORD read = 0;
    // A JPEG cut short fails here even if its thumbnail is whole, and so does one with extra bytes
    // after EOI.
    if (!ReadAt(file.get(), uint64_t(size.QuadPart) - 2, end, 2, read) || read != 2 ||
        end[0] != 0xFF || end[1] != 0xD9)
        return false;
    front.resize(size.QuadPart < kFrontBytes ? size_t(size.QuadPart) : kFrontBytes);
    return ReadAt(file.get(), 0, front.data(), DWORD(front.size()), read) && read == front.size();
}

bool ReadJpegSize(const std::vector<unsigned char>& bytes, JpegInfo& info)
{
    const MemorySpan span{bytes.data(), bytes.size()};
    std::vector<unsigned char> header;
    return ReadJpegHeader(MemorySpanAccess(span), header, info);
}

// Within 1 %: the cross products of the two sizes differ by at most 1 % of one.
bool SameAspect(const JpegInfo& a, const JpegInfo& b)
{
    const int64_t across = int64_t(a.width) * b.height;
    const int64_t down = int64_t(b.width) * a.height;
    const int64_t difference = across > down ? across - down : down - across;
    // A 6000 x 4000 photo with a 160 x 120 thumbnail gives 720000 and 640000: the difference of
    // 80000 is over 1 %, so it is refused. A 4000 x 3000 photo gives 480000 twice and passes.
    return difference * 100 <= across;
}

bool FindThumbnailFor(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                      std::vector<unsigned char>& thumbnail, JpegInfo& photo)
{
    std::vector<unsigned char> front;
    JpegInfo small;
    // The order matters: each step reads what an earlier one filled in. On false, thumbnail and
    // photo may already hold data.
    if (!ReadFrontAndEnd(path, front) || !ReadJpegSize(front, photo) ||
        !ReadJpegExifThumbnail(front.data(), front.size(), thumbnail) ||
        !ReadJpegSize(thumbnail, small))
        return false;
    return small.width < photo.width && small.height < photo.height && SameAspect(photo, small) &&
           CoversFittedPicture(UINT(small.width), UINT(small.height), UINT(photo.width),
                               UINT(photo.height), shownWidth, shownHeight);
}

}  // namespace

bool DecodeEmbeddedThumbnail(const wchar_t* path, UINT shownWidth, UINT shownHeight,
                             ScaledJpeg* result)
{
    *result = ScaledJpeg();
    std::vector<unsigned char> thumbnail;
    JpegInfo photo;
    try {
        if (!FindThumbnailFor(path, shownWidth, shownHeight, thumbnail, photo))
            return false;
    } catch (const std::bad_alloc&) {
        // Running out of memory for the buffers counts as having no usable thumbnail.
        return false;
    }
    if (FAILED(DecodeScaledJpegBytes(thumbnail.data(), thumbnail.size(), shownWidth, shownHeight,
                                     result)))
        return false;
    // Set after decoding, because the decoder is given the thumbnail's bytes alone and cannot know
    // the photo's size.
    result->fullWidth = UINT(photo.width);
    result->fullHeight = UINT(photo.height);
    return true;
}
