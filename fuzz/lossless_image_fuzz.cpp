// libFuzzer harness: arbitrary bytes as a bitmap, classified, encoded, decoded again
// here, loaded into an image object by copy or by reference (then possibly changed
// before the save), and saved. Input: byte 0 the way (bit 0 by reference, bits 1-2
// the change before the save: none, one byte more, one byte less, the first byte
// flipped; bits 3-4 the strip height), bytes 1 and 2 the width and height (0 to 69
// pixels), then B, G, R, A pixels, repeated as far as the bitmap needs.
// Aborts when the form is not the smallest exact one, when the data do not decode to
// the pixels, when a refused size is taken, when a save succeeds although the data's
// length or header changed, or when a saved PDF fails the structural check; ASan and
// UBSan catch the rest.
// Build and run: bash scripts/fuzz.sh [SECONDS]
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_saved_file.h"
#include "fuzz/pdf_structure_check.h"
#include "pdfwriter/lossless_image.h"
#include "pdfwriter/pdf_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

int AppendToBytes(void* param, const unsigned char* data, size_t size)
{
    Bytes& bytes = *static_cast<Bytes*>(param);
    bytes.insert(bytes.end(), data, data + size);
    return 1;
}

uint32_t ColourAt(const unsigned char* pixel)
{
    return (uint32_t(pixel[2]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[0];
}

// The form the pixels need, worked out the plain way.
void CheckFormIsSmallest(const Bytes& pixels, const FPDF_FLATEFORM& form)
{
    std::set<uint32_t> colours;
    bool gray = true;
    for (size_t index = 0; index < pixels.size(); index += 4) {
        const uint32_t colour = ColourAt(&pixels[index]);
        colours.insert(colour);
        gray = gray && colour == (colour & 0xFF) * 0x010101u;
    }
    const bool bilevel = gray && colours.size() <= 2 && !colours.empty() &&
                         (*colours.begin() == 0 || *colours.begin() == 0xFFFFFF) &&
                         (*colours.rbegin() == 0 || *colours.rbegin() == 0xFFFFFF);
    const int expectedSpace = gray ? FPDF_FLATE_GRAY
                              : colours.size() <= 256 ? FPDF_FLATE_INDEXED : FPDF_FLATE_RGB;
    int expectedBits = bilevel ? 1 : 8;
    if (expectedSpace == FPDF_FLATE_INDEXED)
        expectedBits = colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : colours.size() <= 16 ? 4 : 8;
    if (form.colorSpace != expectedSpace || form.bitsPerComponent != expectedBits)
        std::abort();
    if (expectedSpace == FPDF_FLATE_INDEXED && size_t(form.paletteSize) != colours.size())
        std::abort();
}

int Paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
              toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Inflates and unfilters data as a reader does, and compares every sample with the
// pixel it stands for.
void CheckDataDecodeToPixels(const Bytes& data, const FPDF_FLATEFORM& form, const Bytes& pixels)
{
    const size_t rowBytes = size_t(FlateRowBytes(form));
    Bytes rows((rowBytes + 1) * form.height + 1);
    uLongf size = uLongf(rows.size());
    if (uncompress(rows.data(), &size, data.data(), uLong(data.size())) != Z_OK ||
        size != (rowBytes + 1) * form.height)
        std::abort();
    const size_t bpp = form.colorSpace == FPDF_FLATE_RGB ? 3 : 1;
    const int bits = form.bitsPerComponent;
    Bytes above(rowBytes, 0);
    for (uint32_t y = 0; y < form.height; ++y) {
        unsigned char* row = &rows[y * (rowBytes + 1) + 1];
        const int type = row[-1];
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0, up = above[i],
                      upLeft = i >= bpp ? above[i - bpp] : 0;
            const int predictions[5] = {0, left, up, (left + up) >> 1, Paeth(left, up, upLeft)};
            if (type > 4)
                std::abort();
            row[i] = static_cast<unsigned char>(row[i] + predictions[type]);
        }
        for (uint32_t x = 0; x < form.width; ++x) {
            uint32_t colour = 0;
            if (form.colorSpace == FPDF_FLATE_RGB) {
                colour = (uint32_t(row[3 * x]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
            } else {
                const unsigned sample = (row[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1u << bits) - 1);
                if (form.colorSpace == FPDF_FLATE_GRAY) {
                    colour = (bits == 1 ? sample * 255 : sample) * 0x010101u;
                } else {
                    const unsigned char* entry = form.palette + 3 * sample;
                    if (int(sample) >= form.paletteSize)
                        std::abort();
                    colour = (uint32_t(entry[0]) << 16) | (uint32_t(entry[1]) << 8) | entry[2];
                }
            }
            if (colour != ColourAt(&pixels[(size_t(y) * form.width + x) * 4]))
                std::abort();
        }
        std::memcpy(above.data(), row, rowBytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const unsigned mode = data[0];
    const bool byReference = mode & 1;
    const unsigned change = byReference ? (mode >> 1) & 3 : 0;
    const uint32_t stripRows = 1 + ((mode >> 3) & 3) * 3;
    const uint32_t width = data[1] % 70, height = data[2] % 70;
    Bytes pixels(size_t(width) * height * 4);
    for (size_t index = 0; index < pixels.size(); ++index)
        pixels[index] = data[3 + index % (size - 3)];

    ImageClassifier classifier;
    StartClassifying(classifier, width);
    for (uint32_t y = 0; y < height; y += stripRows)
        ClassifyRows(classifier, pixels.data() + size_t(y) * width * 4, size_t(width) * 4,
                     std::min(stripRows, height - y));
    const FPDF_FLATEFORM form = ClassifiedForm(classifier, height);
    Bytes encoded;
    FlateImageEncoderPtr encoder =
        StartFlateEncoding(form, AppendToBytes, &encoded, FlateImageLevel(form));
    if (width == 0 || height == 0) {
        if (encoder)
            std::abort();
        return 0;
    }
    CheckFormIsSmallest(pixels, form);
    if (!encoder)
        std::abort();
    for (uint32_t y = 0; y < height; y += stripRows) {
        if (!EncodeFlateRows(*encoder, pixels.data() + size_t(y) * width * 4, size_t(width) * 4,
                             std::min(stripRows, height - y)))
            std::abort();
    }
    if (!FinishFlateEncoding(*encoder))
        std::abort();
    CheckDataDecodeToPixels(encoded, form, pixels);

    SavedFuzzFile file{encoded};
    FPDF_FILEACCESS access = SavedFuzzFileAccess(file, byReference);
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    FPDF_PAGE page = FPDFPage_New(document, 0, width, height);
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    if (!FPDFImageObj_LoadFlateFileInline(object, &form, &access))
        std::abort();
    FPDFPageObj_Transform(object, width, 0, 0, height, 0, 0);
    FPDFPage_InsertObject(page, object);
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    ChangeBeforeSave(file, change);

    FuzzSink sink{{1, WriteToFuzzSink}, {}};
    const bool saved = FPDF_SaveAsCopy(document, &sink.base, 0);
    FPDF_CloseDocument(document);
    if (file.open || saved != (change == 0))
        std::abort();
    if (saved && !pdf_structure::CheckPdfStructure(sink.bytes))
        std::abort();
    return 0;
}
