/*
 * Turns the capture date of a JPEG file into a number that sorts by time: the Exif date comes as
 * one decimal number, is cut into calendar fields and converted by the system.
 */
#include "app/list/taken_time.h"

#include <windows.h>

#include "pdf/jpeg_data.h"
#include "pdfwriter/exif_reader.h"

namespace {

// YYYYMMDDhhmmss as the Exif reader gives it, as a FILETIME count of those fields.
bool DateToSortKey(uint64_t date, uint64_t* sortKey)
{
    SYSTEMTIME fields = {};
    // From 20240315142530 the steps take second 30, minute 25, hour 14, day 15, month 3 and year
    // 2024.
    fields.wSecond = WORD(date % 100);
    fields.wMinute = WORD(date / 100 % 100);
    fields.wHour = WORD(date / 10000 % 100);
    fields.wDay = WORD(date / 1000000 % 100);
    fields.wMonth = WORD(date / 100000000 % 100);
    fields.wYear = WORD(date / 10000000000ull);
    FILETIME count = {};
    if (!SystemTimeToFileTime(&fields, &count))
        return false;
    *sortKey = (uint64_t(count.dwHighDateTime) << 32) | count.dwLowDateTime;
    return true;
}

}  // namespace

bool ReadTakenTime(const std::wstring& path, uint64_t* sortKey)
{
    FPDF_FILEACCESS access{};
    const JpegStream file = OpenJpegData(path.c_str(), access);
    uint64_t date = 0;
    return file && ReadJpegDateTimeOriginal(access, date) && DateToSortKey(date, sortKey);
}
