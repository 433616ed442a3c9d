#pragma once
// The one walk over a JPEG's markers that the writer's JPEG and EXIF readers share,
// and the block reader under it. Bounded readers of untrusted bytes; portable C++17.
#include <cstdint>
#include <functional>
#include <vector>

#include "pdfwriter/pdf_writer.h"

// The file behind access, read front to back through m_GetBlock in blocks of at most
// 64 KiB, never past m_FileLen. bytes holds the file from bytesStart on: with keepAll
// every byte from the start, so that a caller can keep the header it read; without
// it only what the walk still needs, so that a walk over a whole file runs in
// constant memory.
struct JpegSource {
    const FPDF_FILEACCESS& access;
    std::vector<unsigned char>& bytes;
    bool keepAll = true;
    uint64_t bytesStart = 0;
    uint64_t examined = 0;   // the end of the bytes the walk has asked for
    bool readFailed = false;
};

// Makes the bytes [begin, end) of the file available in source.bytes. False when end
// lies past the file, begin lies before bytes already dropped, or a read fails (then
// every later call fails too). Without keepAll, bytes before begin may be dropped.
bool FillJpegSource(JpegSource& source, uint64_t begin, uint64_t end);

// The byte at position, which a successful FillJpegSource made available.
inline const unsigned char* JpegSourceAt(const JpegSource& source, uint64_t position)
{
    return source.bytes.data() + (position - source.bytesStart);
}

unsigned ReadJpegUint16(const JpegSource& source, uint64_t position);

// SOI, EOI, RSTn and TEM: the markers that carry no length field.
bool JpegMarkerHasNoLength(unsigned char marker);

struct JpegSegment {
    unsigned char marker;
    uint64_t position;   // just after the marker code: the length field, if there is one
    unsigned length;     // the length field, which counts itself; 0 for a marker without one
};

enum class JpegWalkEnd {
    stopped,   // the visitor said so
    scan,      // an SOS marker: entropy-coded data follow its header
    broken     // no marker where one belongs, a length below 2, the data end or a read failed
};

struct JpegWalkResult {
    JpegWalkEnd end;
    uint64_t position;   // after the last marker code read (SOS: its length field)
};

// Answers whether the walk goes on past segment. It may fill source from
// segment.position on; without keepAll, bytes before that may be gone.
using JpegSegmentVisitor = std::function<bool(const JpegSegment& segment)>;

// Walks the markers of source from position, where a marker or the fill bytes before
// one are expected, giving each to visit, up to the first SOS, which it does not give.
JpegWalkResult WalkJpegSegments(JpegSource& source, uint64_t position,
                                const JpegSegmentVisitor& visit);

// The same from an SOI at the very start of the file; broken without one.
JpegWalkResult WalkJpegHeader(JpegSource& source, const JpegSegmentVisitor& visit);

// Reads entropy-coded data from position up to the next marker other than RSTn and
// adds the data bytes to dataBytes (a stuffed 0x00 and RSTn are no data). Sets
// position to the 0xFF just before that marker's code. False when the data end or a
// read fails.
bool ScanJpegEntropyData(JpegSource& source, uint64_t& position, uint64_t& dataBytes);
