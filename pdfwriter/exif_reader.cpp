/*
 * Finds the orientation, the date taken and the embedded thumbnail in a JPEG's Exif data. For a
 * whole JPEG, the marker walk finds the first Exif APP1 payload and hands it to a reader that
 * works on a payload alone. That reader opens the bytes after the identifier as a TIFF structure
 * and looks up entries in its directories. Versions taking memory wrap it as a file access, so
 * file and memory share one path. Results keep their defaults until every check has passed.
 */
#include "pdfwriter/exif_reader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "pdfwriter/jpeg_markers.h"
#include "pdfwriter/memory_access.h"
#include "pdfwriter/tiff_directories.h"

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
constexpr uint32_t kDateTimeCount = 20;   // "YYYY:MM:DD HH:MM:SS" and its NUL

// The TIFF structure of an APP1 payload after its identifier, read as a file of its
// own, so that its offsets cannot reach outside the segment. Not to be copied: the
// structure reads through access, and access through span.
struct ExifTiff {
    MemorySpan span{};
    FPDF_FILEACCESS access{};
    TiffStructure tiff;
    ExifTiff() = default;
    ExifTiff(const ExifTiff&) = delete;
    ExifTiff& operator=(const ExifTiff&) = delete;
};

// False when the payload is no Exif one.
bool OpenExif(const unsigned char* segment, size_t length, ExifTiff& exif)
{
    if (segment == nullptr || length < sizeof kExifHeader ||
        std::memcmp(segment, kExifHeader, sizeof kExifHeader) != 0)
        return false;
    // The access must be built on the span stored in exif, not on a local one, because it is still
    // read after this function returns. Offsets in the structure count from the byte after the
    // identifier, which is position 0 here.
    exif.span = MemorySpan{segment + sizeof kExifHeader, length - sizeof kExifHeader};
    exif.access = MemorySpanAccess(exif.span);
    return OpenTiffStructure(exif.access, 0, exif.access.m_FileLen, exif.tiff);
}

// The one value of a SHORT or LONG entry of count 1, from the first bytes of its value
// field in either byte order.
bool ReadSingle(TiffStructure& tiff, const TiffEntry& entry, unsigned type, uint64_t& value)
{
    // A SHORT sits in the first two bytes of its value field. Reading four would give a wrong
    // number in big-endian files, where the value 6 is stored as 00 06 00 00.
    const size_t size = type == kShortType ? 2 : 4;
    return entry.type == type && entry.count == 1 &&
           ReadTiffNumber(tiff, entry.valueField, size, value);
}

// The orientation entry of IFD0, or 1.
int FindOrientation(TiffStructure& tiff)
{
    TiffEntry entry;
    uint64_t value = 0;
    // The range is tested on the 64-bit value, before the cast to int. A missing entry, another
    // type or a value such as 0 or 9 all end as orientation 1.
    if (!FindTiffEntry(tiff, tiff.firstDirectory, kOrientationTag, entry) ||
        !ReadSingle(tiff, entry, kShortType, value) || value < 1 || value > 8)
        return 1;
    return int(value);
}

bool IsLeapYear(uint64_t year)
{
    // 2000 is a leap year through the last test, while 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsDateTimeInRange(uint64_t dateTime)
{
    // Division drops the fields to the right and % 100 drops those to the left: 20230704153012
    // gives 2023, 7, 4, 15, 30 and 12.
    const uint64_t year = dateTime / 10000000000ull;
    const uint64_t month = dateTime / 100000000 % 100;
    const uint64_t day = dateTime / 1000000 % 100;
    const uint64_t hour = dateTime / 10000 % 100;
    const uint64_t minute = dateTime / 100 % 100;
    const uint64_t second = dateTime % 100;
    static const unsigned kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be tested before the day, since it indexes kMonthDays; month 0 or 13 would
    // read outside the table.
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1])
        return false;
    // The table allows February 29 days, so common years are sorted out here: 29 February passes
    // for 2024 and fails for 2023.
    if (month == 2 && day == 29 && !IsLeapYear(year))
        return false;
    return hour <= 23 && minute <= 59 && second <= 59;
}

// "YYYY:MM:DD HH:MM:SS" and its NUL as the number YYYYMMDDhhmmss.
bool ParseDateTime(const unsigned char* text, uint64_t& dateTime)
{
    static const char kLayout[] = "dddd:dd:dd dd:dd:dd";
    uint64_t value = 0;
    // The bound leaves out the layout's own NUL, so 19 characters are compared; the twentieth byte
    // of text is checked after the loop.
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

bool FindDateTimeOriginal(TiffStructure& tiff, uint64_t& dateTime)
{
    TiffEntry pointer;
    uint64_t exifIfd = 0;
    // The pointer may be typed LONG or IFD; both are read as one four-byte offset.
    if (!FindTiffEntry(tiff, tiff.firstDirectory, kExifIfdTag, pointer) ||
        (!ReadSingle(tiff, pointer, kLongType, exifIfd) &&
         !ReadSingle(tiff, pointer, kIfdType, exifIfd)))
        return false;
    TiffEntry date;
    uint64_t textOffset = 0;
    unsigned char text[kDateTimeCount] = {};
    // The count has to equal the buffer's size before any text is read. The text is too long for
    // the entry's value field, so FindTiffValues supplies the offset where it is stored.
    if (!FindTiffEntry(tiff, exifIfd, kDateTimeOriginalTag, date) || date.type != kAsciiType ||
        date.count != kDateTimeCount || !FindTiffValues(tiff, date, textOffset) ||
        !ReadTiffBytes(tiff, textOffset, text, sizeof text))
        return false;
    return ParseDateTime(text, dateTime);
}

bool FindLong(TiffStructure& tiff, uint64_t directory, unsigned tag, uint64_t& value)
{
    TiffEntry entry;
    return FindTiffEntry(tiff, directory, tag, entry) && ReadSingle(tiff, entry, kLongType, value);
}

// A compression entry, when there is one, must say JPEG.
bool IsJpegCompressed(TiffStructure& tiff, uint64_t directory)
{
    TiffEntry entry;
    uint64_t value = 0;
    // A directory without this entry is accepted; the SOI check in FindThumbnail still has to
    // pass.
    if (!FindTiffEntry(tiff, directory, kCompressionTag, entry))
        return true;
    return ReadSingle(tiff, entry, kShortType, value) && value == kJpegCompression;
}

// The thumbnail's place in the TIFF structure, described by IFD1, the directory
// after IFD0 in the chain.
bool FindThumbnail(TiffStructure& tiff, uint64_t& start, uint64_t& length)
{
    uint64_t ifd1 = 0;
    unsigned char soi[2] = {};
    if (!FindTiffDirectory(tiff, 1, ifd1) || !IsJpegCompressed(tiff, ifd1) ||
        !FindLong(tiff, ifd1, kThumbnailOffsetTag, start) ||
        !FindLong(tiff, ifd1, kThumbnailLengthTag, length))
        return false;
    // Subtracting after start is known to be within the structure avoids a sum that could wrap.
    // With a structure of 150 bytes and start 100, a length of 60 is refused because only 50 bytes
    // remain.
    if (length < 4 || start > tiff.length || tiff.length - start < length)
        return false;
    return ReadTiffBytes(tiff, start, soi, sizeof soi) && soi[0] == 0xFF && soi[1] == 0xD8;
}

// The first Exif APP1 payload met before SOS, whole in source.bytes from payload on:
// false when there is none. Other APP1 payloads (XMP) are stepped over.
bool FindExifPayload(JpegSource& source, uint64_t& payload, size_t& payloadLength)
{
    bool found = false;
    // The callback returns true to go on to the next segment and false to end the walk.
    WalkJpegHeader(source, [&](const JpegSegment& segment) {
        if (segment.length == 0)
            return false;
        // segment.length counts its own two bytes, which stand at segment.position, so the payload
        // begins 2 further on and is 2 shorter.
        if (segment.marker != 0xE1 || segment.length - 2 < sizeof kExifHeader)
            return true;
        payload = segment.position + 2;
        // Only the identifier is fetched at first, so another kind of APP1 payload is not loaded
        // whole just to be stepped over. JpegSourceAt may be used only after the fill has
        // succeeded.
        if (!FillJpegSource(source, payload, payload + sizeof kExifHeader))
            return false;
        if (std::memcmp(JpegSourceAt(source, payload), kExifHeader, sizeof kExifHeader) != 0)
            return true;
        payloadLength = segment.length - 2;
        // The walk ends here even when the fill fails: found stays false and no later Exif segment
        // is tried.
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
    // The payload given to read lies in this local buffer, so read must use or copy the bytes
    // before it returns.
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
    ExifTiff exif;
    if (!OpenExif(segment, length, exif))
        return 1;
    return FindOrientation(exif.tiff);
}

int ReadJpegOrientation(const FPDF_FILEACCESS& fileAccess)
{
    // Stays 1 when no Exif payload is found, as the lambda is then not called.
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
    dateTime = 0;
    ExifTiff exif;
    return OpenExif(segment, length, exif) && FindDateTimeOriginal(exif.tiff, dateTime);
}

bool ReadJpegDateTimeOriginal(const FPDF_FILEACCESS& fileAccess, uint64_t& dateTime)
{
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
    ExifTiff exif;
    uint64_t start = 0;
    uint64_t size = 0;
    // FindThumbnail can set start or size and still fail, so it works on locals and the caller's
    // zeros stay in place.
    if (!OpenExif(segment, length, exif) || !FindThumbnail(exif.tiff, start, size))
        return false;
    // Adds back the identifier that the structure's offsets leave out: start 500 becomes offset
    // 506 in the segment.
    offset = sizeof kExifHeader + size_t(start);
    thumbnailLength = size_t(size);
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
        // The bytes are copied because payload is gone once ReadFirstExifPayload returns.
        if (FindExifThumbnail(payload, length, offset, thumbnailLength))
            thumbnail.assign(payload + offset, payload + offset + thumbnailLength);
    });
    // An accepted thumbnail has at least 4 bytes, so an empty vector can only mean that none was
    // found.
    return !thumbnail.empty();
}
