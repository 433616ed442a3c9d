/*
 * Gets the orientation, the date taken and the embedded thumbnail out of a JPEG's Exif data. The
 * functions that take a whole JPEG walk its header until the Exif payload is in memory, then pass
 * it to the function for the bare payload, which checks the Exif and TIFF headers and looks
 * entries up by tag. A JPEG in memory is wrapped as a file access and takes the same route. The
 * lookups share a TiffView, and offsets are tested against its length before bytes are read.
 * Failure shows as orientation 1 or as false with the output cleared.
 */
#include "pdfwriter/exif_reader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "pdfwriter/jpeg_markers.h"
#include "pdfwriter/memory_access.h"

namespace {

constexpr unsigned char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kCompressionTag = 0x0103;
constexpr unsigned kThumbnailOffsetTag = 0x0201;
constexpr unsigned kThumbnailLengthTag = 0x0202;
constexpr unsigned kJpegCompression = 6;
constexpr unsigned kExifIfdTag = 0x8769;
constexpr unsigned kDateTimeOriginalTag = 0x9003;
constexpr unsigned kAsciiType = 2;
constexpr unsigned kShortType = 3;
constexpr unsigned kLongType = 4;
constexpr unsigned kIfdType = 13;
// 64 bits wide so that products with an entry count are computed in 64 bits too.
constexpr uint64_t kEntrySize = 12;
constexpr uint32_t kDateTimeCount = 20;   // "YYYY:MM:DD HH:MM:SS" and its NUL

// The TIFF structure inside the payload; every offset in it counts from data.
struct TiffView {
    // Borrowed from the caller's segment, just past the six-byte Exif header.
    const unsigned char* data;
    uint64_t length;
    bool bigEndian;
};

bool Read16(const TiffView& tiff, uint64_t offset, unsigned& value)
{
    // Subtracting after the first test avoids a sum that could wrap. With length 10, offset 8
    // leaves two bytes and passes, offset 9 leaves one and fails. A failure leaves value as it
    // was.
    if (offset > tiff.length || tiff.length - offset < 2)
        return false;
    const unsigned char* bytes = tiff.data + offset;
    value = tiff.bigEndian ? (unsigned(bytes[0]) << 8) | bytes[1]
                           : (unsigned(bytes[1]) << 8) | bytes[0];
    return true;
}

bool Read32(const TiffView& tiff, uint64_t offset, uint32_t& value)
{
    unsigned first = 0;
    unsigned second = 0;
    if (!Read16(tiff, offset, first) || !Read16(tiff, offset + 2, second))
        return false;
    // The byte order decides which half is the high one: 00 00 00 08 read big-endian gives halves
    // 0 and 8, 08 00 00 00 read little-endian gives 8 and 0, and both make 8.
    value = tiff.bigEndian ? (uint32_t(first) << 16) | second : (uint32_t(second) << 16) | first;
    return true;
}

// The TIFF structure of an APP1 payload and the offset of its IFD0; false when the
// payload is no Exif one.
bool OpenTiff(const unsigned char* segment, size_t length, TiffView& tiff, uint32_t& ifdOffset)
{
    if (segment == nullptr || length < sizeof kExifHeader ||
        std::memcmp(segment, kExifHeader, sizeof kExifHeader) != 0)
        return false;
    tiff = TiffView{segment + sizeof kExifHeader, length - sizeof kExifHeader, false};
    // Eight bytes hold the byte order mark, the magic number and the IFD0 offset, so the two reads
    // below cannot fail and their results are ignored.
    if (tiff.length < 8)
        return false;
    // The order must be settled before the magic number is read: 00 2A is 42 big-endian but 10752
    // little-endian.
    if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
        tiff.bigEndian = true;
    else if (tiff.data[0] != 'I' || tiff.data[1] != 'I')
        return false;
    unsigned magic = 0;
    Read16(tiff, 2, magic);
    // Taken as it stands; FindEntry and FindNextIfd test it when they read the entry count there.
    Read32(tiff, 4, ifdOffset);
    return magic == 42;
}

// What a lookup keeps of a 12-byte entry, laid out as tag at 0, type at 2, count at 4 and value
// field at 8. Whether that field holds the value or an offset to it depends on type and count, so
// the callers decide.
struct IfdEntry {
    unsigned type;
    uint32_t count;
    uint64_t valueField;   // the offset of the entry's 4-byte value or offset field
};

// The first entry with tag in the IFD at ifdOffset. The whole entry table must lie
// inside the payload: a count running past its end marks a broken IFD.
bool FindEntry(const TiffView& tiff, uint64_t ifdOffset, unsigned tag, IfdEntry& found)
{
    unsigned entryCount = 0;
    if (!Read16(tiff, ifdOffset, entryCount))
        return false;
    const uint64_t entries = ifdOffset + 2;
    // An IFD at 8 with 2 entries needs 10 + 24 = 34 bytes. Passing this test puts each entry
    // inside the payload, which is why the reads in the loop go unchecked.
    if (entries + entryCount * kEntrySize > tiff.length)
        return false;
    for (unsigned index = 0; index < entryCount; ++index) {
        const uint64_t entry = entries + index * kEntrySize;
        unsigned entryTag = 0;
        Read16(tiff, entry, entryTag);
        if (entryTag != tag)
            continue;
        Read16(tiff, entry + 2, found.type);
        Read32(tiff, entry + 4, found.count);
        found.valueField = entry + 8;
        return true;
    }
    return false;
}

// The orientation entry of the IFD at ifdOffset, or 1.
int FindOrientation(const TiffView& tiff, uint64_t ifdOffset)
{
    IfdEntry entry{};
    unsigned value = 0;
    if (!FindEntry(tiff, ifdOffset, kOrientationTag, entry))
        return 1;
    // A SHORT sits in the first two bytes of the value field in either byte order.
    Read16(tiff, entry.valueField, value);
    // The value was read before its type was known; it counts only when the entry is a single
    // SHORT in range.
    if (entry.type != kShortType || entry.count != 1 || value < 1 || value > 8)
        return 1;
    return int(value);
}

bool IsLeapYear(uint64_t year)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsDateTimeInRange(uint64_t dateTime)
{
    // Each division drops the fields to the right and % 100 those to the left: 20230704153012 /
    // 100000000 is 202307, and % 100 leaves month 7.
    const uint64_t year = dateTime / 10000000000ull;
    const uint64_t month = dateTime / 100000000 % 100;
    const uint64_t day = dateTime / 1000000 % 100;
    const uint64_t hour = dateTime / 10000 % 100;
    const uint64_t minute = dateTime / 100 % 100;
    const uint64_t second = dateTime % 100;
    static const unsigned kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be tested before it indexes the table, where month 0 would reach before the
    // first element.
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1])
        return false;
    // The table grants February 29 days; common years are narrowed here.
    if (month == 2 && day == 29 && !IsLeapYear(year))
        return false;
    return hour <= 23 && minute <= 59 && second <= 59;
}

// "YYYY:MM:DD HH:MM:SS" and its NUL as the number YYYYMMDDhhmmss.
bool ParseDateTime(const unsigned char* text, uint64_t& dateTime)
{
    static const char kLayout[] = "dddd:dd:dd dd:dd:dd";
    uint64_t value = 0;
    // sizeof counts the literal's own NUL, so the loop covers the 19 visible characters, indexes 0
    // to 18. The caller has made sure that 20 bytes can be read.
    for (size_t index = 0; index + 1 < sizeof kLayout; ++index) {
        const unsigned char character = text[index];
        if (kLayout[index] != 'd') {
            if (character != kLayout[index])
                return false;
        } else if (character < '0' || character > '9') {
            return false;
        } else {
            // Separators add nothing, so the 14 digits run together into one number, which fits
            // easily in 64 bits.
            value = value * 10 + (character - '0');
        }
    }
    if (text[kDateTimeCount - 1] != 0 || !IsDateTimeInRange(value))
        return false;
    dateTime = value;
    return true;
}

bool FindDateTimeOriginal(const TiffView& tiff, uint32_t ifdOffset, uint64_t& dateTime)
{
    // Two hops: IFD0's pointer entry gives the offset of the Exif IFD, and the date entry there
    // gives the offset of the text, since 20 bytes do not fit in a four-byte value field.
    IfdEntry pointer{};
    uint32_t exifIfd = 0;
    if (!FindEntry(tiff, ifdOffset, kExifIfdTag, pointer) || pointer.count != 1 ||
        (pointer.type != kLongType && pointer.type != kIfdType) ||
        !Read32(tiff, pointer.valueField, exifIfd))
        return false;
    IfdEntry date{};
    uint32_t textOffset = 0;
    if (!FindEntry(tiff, exifIfd, kDateTimeOriginalTag, date) || date.type != kAsciiType ||
        date.count != kDateTimeCount || !Read32(tiff, date.valueField, textOffset))
        return false;
    // The text may lie anywhere in the payload, apart from the entry table, so it needs its own
    // bounds test.
    if (textOffset > tiff.length || tiff.length - textOffset < kDateTimeCount)
        return false;
    return ParseDateTime(tiff.data + textOffset, dateTime);
}

// The offset of the IFD that follows the one at ifdOffset; false when there is none.
bool FindNextIfd(const TiffView& tiff, uint64_t ifdOffset, uint32_t& nextOffset)
{
    unsigned entryCount = 0;
    // The link follows the last entry: an IFD at 8 with 2 entries has it at 8 + 2 + 24 = 34. A
    // link of 0 ends the chain.
    return Read16(tiff, ifdOffset, entryCount) &&
           Read32(tiff, ifdOffset + 2 + entryCount * kEntrySize, nextOffset) && nextOffset != 0;
}

bool FindLong(const TiffView& tiff, uint64_t ifdOffset, unsigned tag, uint32_t& value)
{
    // A single LONG fills the value field exactly, so it is read in place. A SHORT is refused, not
    // widened.
    IfdEntry entry{};
    return FindEntry(tiff, ifdOffset, tag, entry) && entry.type == kLongType &&
           entry.count == 1 && Read32(tiff, entry.valueField, value);
}

// A compression entry, when there is one, must say JPEG.
bool IsJpegCompressed(const TiffView& tiff, uint64_t ifdOffset)
{
    IfdEntry entry{};
    unsigned value = 0;
    if (!FindEntry(tiff, ifdOffset, kCompressionTag, entry))
        return true;
    // An entry that is present but has the wrong type or count rejects the thumbnail instead of
    // being ignored.
    return entry.type == kShortType && entry.count == 1 && Read16(tiff, entry.valueField, value) &&
           value == kJpegCompression;
}

// The thumbnail's place in the TIFF structure, offsets from tiff.data.
bool FindThumbnail(const TiffView& tiff, uint32_t ifd0, uint32_t& start, uint32_t& length)
{
    uint32_t ifd1 = 0;
    if (!FindNextIfd(tiff, ifd0, ifd1) || !IsJpegCompressed(tiff, ifd1) ||
        !FindLong(tiff, ifd1, kThumbnailOffsetTag, start) ||
        !FindLong(tiff, ifd1, kThumbnailLengthTag, length))
        return false;
    // The minimum length also guarantees the two bytes compared below, and testing start first
    // keeps the subtraction from wrapping.
    if (length < 4 || start > tiff.length || tiff.length - start < length)
        return false;
    return tiff.data[start] == 0xFF && tiff.data[start + 1] == 0xD8;
}

// The first Exif APP1 payload met before SOS, whole in source.bytes from payload on:
// false when there is none. Other APP1 payloads (XMP) are stepped over.
bool FindExifPayload(JpegSource& source, uint64_t& payload, size_t& payloadLength)
{
    // The walk's own result is not needed: found turns true only when a whole Exif payload has
    // been read.
    bool found = false;
    WalkJpegHeader(source, [&](const JpegSegment& segment) {
        // A marker without a length field ends the search.
        if (segment.length == 0)
            return false;
        // The length counts its own two bytes, and the walk has refused values below 2, so the
        // subtraction cannot wrap. A length of 8 leaves just room for the header.
        if (segment.marker != 0xE1 || segment.length - 2 < sizeof kExifHeader)
            return true;
        payload = segment.position + 2;
        // Six bytes are enough to tell Exif from other APP1 data before the whole payload is asked
        // for.
        if (!FillJpegSource(source, payload, payload + sizeof kExifHeader))
            return false;
        if (std::memcmp(JpegSourceAt(source, payload), kExifHeader, sizeof kExifHeader) != 0)
            return true;
        payloadLength = segment.length - 2;
        // Fails when the segment claims more than the file holds. The walk stops either way, so a
        // later Exif segment is not tried.
        found = FillJpegSource(source, payload, payload + payloadLength);
        return false;
    });
    return found;
}

// Hands the first Exif payload of the JPEG behind fileAccess to read, when there is one.
template <typename Reader>
void ReadFirstExifPayload(const FPDF_FILEACCESS& fileAccess, const Reader& read)
{
    if (fileAccess.m_GetBlock == nullptr)
        return;
    // The payload handed to read points into this vector and is gone on return: a reader must copy
    // what it wants to keep. If read is not called, the caller's defaults stand.
    std::vector<unsigned char> window;
    JpegSource source{fileAccess, window, false};
    uint64_t payload = 0;
    size_t payloadLength = 0;
    if (FindExifPayload(source, payload, payloadLength))
        read(JpegSourceAt(source, payload), payloadLength);
}

}  // namespace

int ReadExifOrientation(const unsigned char* segment, size_t length)
{
    TiffView tiff{};
    uint32_t ifdOffset = 0;
    if (!OpenTiff(segment, length, tiff, ifdOffset))
        return 1;
    return FindOrientation(tiff, ifdOffset);
}

int ReadJpegOrientation(const FPDF_FILEACCESS& fileAccess)
{
    int orientation = 1;
    ReadFirstExifPayload(fileAccess, [&](const unsigned char* payload, size_t length) {
        orientation = ReadExifOrientation(payload, length);
    });
    return orientation;
}

int ReadJpegOrientation(const unsigned char* data, size_t size)
{
    if (data == nullptr)
        return 1;
    // The header sits at the front; a longer buffer is walked in its first 4 GiB.
    const MemorySpan span{data, size};
    return ReadJpegOrientation(MemorySpanAccess(span));
}

bool ReadExifDateTimeOriginal(const unsigned char* segment, size_t length, uint64_t& dateTime)
{
    // Cleared first; ParseDateTime writes it only after all checks have passed.
    dateTime = 0;
    TiffView tiff{};
    uint32_t ifdOffset = 0;
    return OpenTiff(segment, length, tiff, ifdOffset) &&
           FindDateTimeOriginal(tiff, ifdOffset, dateTime);
}

bool ReadJpegDateTimeOriginal(const FPDF_FILEACCESS& fileAccess, uint64_t& dateTime)
{
    // Cleared here as well, because without an Exif payload the reader below does not run.
    dateTime = 0;
    bool found = false;
    ReadFirstExifPayload(fileAccess, [&](const unsigned char* payload, size_t length) {
        found = ReadExifDateTimeOriginal(payload, length, dateTime);
    });
    return found;
}

bool ReadJpegDateTimeOriginal(const unsigned char* data, size_t size, uint64_t& dateTime)
{
    dateTime = 0;
    if (data == nullptr)
        return false;
    const MemorySpan span{data, size};
    return ReadJpegDateTimeOriginal(MemorySpanAccess(span), dateTime);
}

bool FindExifThumbnail(const unsigned char* segment, size_t length, size_t& offset,
                       size_t& thumbnailLength)
{
    offset = 0;
    thumbnailLength = 0;
    TiffView tiff{};
    uint32_t ifdOffset = 0;
    uint32_t start = 0;
    uint32_t size = 0;
    // start and size are locals because FindThumbnail may set them and still fail, while the
    // outputs must then stay 0.
    if (!OpenTiff(segment, length, tiff, ifdOffset) || !FindThumbnail(tiff, ifdOffset, start, size))
        return false;
    // start counts from the TIFF structure, offset from the segment: 100 becomes 106.
    offset = sizeof kExifHeader + start;
    thumbnailLength = size;
    return true;
}

bool ReadJpegExifThumbnail(const unsigned char* data, size_t size,
                           std::vector<unsigned char>& thumbnail)
{
    thumbnail.clear();
    if (data == nullptr)
        return false;
    const MemorySpan span{data, size};
    ReadFirstExifPayload(MemorySpanAccess(span), [&](const unsigned char* payload, size_t length) {
        size_t offset = 0;
        size_t thumbnailLength = 0;
        if (FindExifThumbnail(payload, length, offset, thumbnailLength))
            thumbnail.assign(payload + offset, payload + offset + thumbnailLength);
    });
    // A thumbnail that was found has at least 4 bytes, so empty means none.
    return !thumbnail.empty();
}
