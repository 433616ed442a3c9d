#pragma once
// Lossless page images: the smallest exact form of a bitmap, and its rows in that
// form, PNG-predicted and deflated, as FPDFImageObj_LoadFlateFileInline takes them.
//
// Both take the rows of a top-down 32-bit bitmap, 4 bytes a pixel in the order B, G,
// R, A; A is ignored (transparency is to be composed onto white before). Rows come in
// order, one at a time or in strips: pixels points at the first of rowCount rows of
// width pixels, each row stride bytes after the one before. Portable C++17 and zlib.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pdfwriter/pdf_writer.h"

// A colour as 0xRRGGBB, found again among at most 256 in a few probes.
struct ColourTable {
    static constexpr uint32_t kSlots = 512;   // at most half full
    static constexpr uint32_t kUsed = 0x1000000;
    uint32_t keys[kSlots];                    // colour | kUsed, or 0 for an empty slot
    unsigned char indices[kSlots];
};

// State of one image's classification, for the functions below only.
struct ImageClassifier {
    uint32_t width = 0;
    bool started = false;            // the first pixel has been seen
    bool bilevel = true;             // every pixel black 0 or white 255
    bool gray = true;                // R = G = B everywhere
    bool manyColours = false;        // a 257th colour was seen
    uint32_t colourCount = 0;
    uint32_t lastColour = 0;         // of the last pixel looked at
    uint32_t palette[256] = {};      // 0xRRGGBB in the order first seen
    ColourTable table;
};

// A classifier for rows of width pixels, none seen yet.
void StartClassifying(ImageClassifier& classifier, uint32_t width);

// Looks at the next rowCount rows. Cheap: a run of one colour costs a compare a pixel,
// and once a 257th colour is seen (ClassificationSettled) the rows are not looked at
// any more.
void ClassifyRows(ImageClassifier& classifier, const unsigned char* pixels, size_t stride,
                  uint32_t rowCount);

// True once the rows seen have more than 256 colours: the form is 8-bit RGB whatever
// rows follow, so a caller may stop classifying and encode the rows it has and the
// rest in one pass.
bool ClassificationSettled(const ImageClassifier& classifier);

// The smallest exact form of the rows seen, for an image of height rows: only black
// and white as 1-bit DeviceGray (1 white), other grays as 8-bit DeviceGray, at most
// 256 colours as Indexed with the fewest index bits that hold them (1, 2, 4 or 8; the
// palette in the order the colours were first seen), otherwise 8-bit DeviceRGB. A
// width or height of 0 gives a form that the load and the encoder refuse.
FPDF_FLATEFORM ClassifiedForm(const ImageClassifier& classifier, uint32_t height);

// The zlib level for form, chosen by measurement on 2000 x 1500 images: RGB at level
// 1, where photos deflate five times as fast as at level 6 for 7 % more bytes (about
// the PNG's size); the forms of a byte a pixel or less at level 6, which costs them
// little (30 ms an image) and saves 12 to 25 % on screenshots and documents.
int FlateImageLevel(const FPDF_FLATEFORM& form);

// Receives the compressed bytes as they come, in pieces of at most 64 KiB; answers
// non-zero when it took all size bytes.
typedef int (*FlateSink)(void* param, const unsigned char* data, size_t size);

struct FlateImageEncoder;
struct FlateImageEncoderDeleter {
    void operator()(FlateImageEncoder* encoder) const;
};
using FlateImageEncoderPtr = std::unique_ptr<FlateImageEncoder, FlateImageEncoderDeleter>;

// An encoder of the rows of an image of form, whose data go to sink(sinkParam, ...):
// a zlib stream of form.height rows, each a PNG filter type byte (0 to 4) followed by
// the row's samples packed from the high bit, the last byte of a row padded with
// zero bits. Gray and RGB rows take the filter type PNG encoders choose, the one
// with the least sum of absolute residuals; indexed and 1-bit rows are not filtered
// (type 0), as PNG advises. level is zlib's, 0 to 9 (FlateImageLevel(form)). Null
// when the form is one FPDFImageObj_LoadFlateFileInline refuses, for another level,
// or without memory. Memory: two rows of the form and zlib's state (about 330 KB).
FlateImageEncoderPtr StartFlateEncoding(const FPDF_FLATEFORM& form, FlateSink sink,
                                        void* sinkParam, int level);

// Converts, filters and deflates the next rowCount rows. False, and the encoder
// takes nothing more, when a pixel has no exact place in the form (a colour outside
// the palette, one that is not black or white in a 1-bit form, not gray in a gray
// one), when the rows would pass the form's height, or when the sink failed.
bool EncodeFlateRows(FlateImageEncoder& encoder, const unsigned char* pixels, size_t stride,
                     uint32_t rowCount);

// Ends the stream and hands the sink its last bytes. True only when all of the
// form's rows were encoded and every sink call took its bytes: the sink then has the
// whole data. Afterwards the encoder takes nothing more, whatever the answer.
bool FinishFlateEncoding(FlateImageEncoder& encoder);

// Bytes of one row of form's samples, without the filter type byte; 0 for a form
// that the load refuses.
uint64_t FlateRowBytes(const FPDF_FLATEFORM& form);
