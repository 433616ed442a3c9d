#pragma once
// The EXIF orientation of a JPEG, how its stored pixels are to be turned or flipped
// for display, the date it was taken and the small copy of it a camera embeds. Bounded readers of untrusted bytes;
// portable C++17.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdfwriter/pdf_writer.h"

// The orientation, 1 to 8, in an APP1 payload (the bytes after the segment's length
// field, starting with "Exif\0\0"): IFD0's entry 0x0112 of type SHORT and count 1,
// in either byte order. 1 when segment is no Exif payload, or any offset, count or
// value lies out of bounds. Reads nothing outside segment[0 .. length).
int ReadExifOrientation(const unsigned char* segment, size_t length);

// The orientation of the JPEG file behind fileAccess: the first Exif APP1 segment
// met while walking the markers from SOI to SOS. 1 when there is none, the data are
// no JPEG, or a read fails. Never asks m_GetBlock for bytes past m_FileLen.
// May throw std::bad_alloc.
int ReadJpegOrientation(const FPDF_FILEACCESS& fileAccess);
// The same for a JPEG held in memory, data[0 .. size).
int ReadJpegOrientation(const unsigned char* data, size_t size);

// The date and time the picture was taken, from an APP1 payload as for
// ReadExifOrientation: entry 0x9003 (DateTimeOriginal) of the Exif IFD that IFD0's
// entry 0x8769 points to, in either byte order. True with dateTime the number
// YYYYMMDDhhmmss ("2023:07:04 15:30:12" gives 20230704153012), so that dates sort as
// numbers. False, dateTime 0, when segment is no Exif payload, has no such entry, any
// offset or count lies out of bounds, or the date is malformed: not ASCII of count 20
// ending in NUL, not "YYYY:MM:DD HH:MM:SS" in digits, or a field out of range (year
// 0, month 13, 29 February of a common year, hour 24 and so on). Reads nothing
// outside segment[0 .. length).
bool ReadExifDateTimeOriginal(const unsigned char* segment, size_t length, uint64_t& dateTime);

// The same for the JPEG file behind fileAccess, from the first Exif APP1 segment met
// walking from SOI to SOS, as ReadJpegOrientation finds it; false, dateTime 0, when
// there is none, it holds no sound date, the data are no JPEG or a read fails. Never
// asks m_GetBlock for bytes past m_FileLen. May throw std::bad_alloc.
bool ReadJpegDateTimeOriginal(const FPDF_FILEACCESS& fileAccess, uint64_t& dateTime);
// The same for a JPEG held in memory, data[0 .. size).
bool ReadJpegDateTimeOriginal(const unsigned char* data, size_t size, uint64_t& dateTime);

// Where the JPEG thumbnail that IFD1 (the IFD after IFD0) describes lies in an APP1
// payload as for ReadExifOrientation: IFD1's entries 0x0201 (its offset) and 0x0202
// (its length), each LONG of count 1, in either byte order. True with offset counted
// from segment[0] when the whole thumbnail lies inside the payload, is at least 4 bytes
// long and starts with SOI, and IFD1's compression entry (0x0103), if there is one, is
// the SHORT 6 (JPEG). False, offset and thumbnailLength 0, otherwise. Reads nothing
// outside segment[0 .. length).
bool FindExifThumbnail(const unsigned char* segment, size_t length, size_t& offset,
                       size_t& thumbnailLength);

// The bytes of that thumbnail in the JPEG held in data[0 .. size), from the first Exif
// APP1 segment met walking from SOI to SOS, as ReadJpegOrientation finds it; false,
// thumbnail empty, when there is none. May throw std::bad_alloc.
bool ReadJpegExifThumbnail(const unsigned char* data, size_t size,
                           std::vector<unsigned char>& thumbnail);
