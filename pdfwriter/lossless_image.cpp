#include "pdfwriter/lossless_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

uint32_t ColourAt(const unsigned char* pixel)
{
    return (uint32_t(pixel[2]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[0];
}

uint32_t FirstSlot(uint32_t colour)
{
    return (colour * 2654435761u) >> 23;   // the top 9 bits: 512 slots
}
static_assert(ColourTable::kSlots == 512, "FirstSlot takes 9 bits");

void ClearTable(ColourTable& table)
{
    std::memset(table.keys, 0, sizeof table.keys);
}

// The slot that holds colour, or the empty one where it would go.
uint32_t FindSlot(const ColourTable& table, uint32_t colour)
{
    const uint32_t key = colour | ColourTable::kUsed;
    uint32_t slot = FirstSlot(colour);
    while (table.keys[slot] != 0 && table.keys[slot] != key)
        slot = (slot + 1) & (ColourTable::kSlots - 1);
    return slot;
}

void AddColour(ColourTable& table, uint32_t slot, uint32_t colour, unsigned index)
{
    table.keys[slot] = colour | ColourTable::kUsed;
    table.indices[slot] = static_cast<unsigned char>(index);
}

bool IsGray(uint32_t colour)
{
    const uint32_t blue = colour & 0xFF;
    return colour == blue * 0x010101u;
}

bool IsBlackOrWhite(uint32_t colour)
{
    return colour == 0 || colour == 0xFFFFFF;
}

// Adds a colour not in the palette yet: it may end the gray and bilevel forms, and
// as the 257th, the palette.
void AddIfNew(ImageClassifier& classifier, uint32_t colour)
{
    const uint32_t slot = FindSlot(classifier.table, colour);
    if (classifier.table.keys[slot] != 0)
        return;
    if (classifier.colourCount == 256) {
        // No palette holds the image, and 257 colours are not all gray.
        classifier.manyColours = true;
        classifier.gray = false;
        classifier.bilevel = false;
        return;
    }
    classifier.gray = classifier.gray && IsGray(colour);
    classifier.bilevel = classifier.bilevel && IsBlackOrWhite(colour);
    AddColour(classifier.table, slot, colour, classifier.colourCount);
    classifier.palette[classifier.colourCount++] = colour;
}

void ClassifyRow(ImageClassifier& classifier, const unsigned char* row)
{
    uint32_t last = classifier.lastColour;
    for (uint32_t x = 0; x < classifier.width && !classifier.manyColours; ++x) {
        const uint32_t colour = ColourAt(row + 4 * size_t(x));
        // Runs of one colour are most of any image that has few.
        if (colour != last) {
            last = colour;
            AddIfNew(classifier, colour);
        }
    }
    classifier.lastColour = last;
}

int IndexBits(uint32_t colourCount)
{
    return colourCount <= 2 ? 1 : colourCount <= 4 ? 2 : colourCount <= 16 ? 4 : 8;
}

}  // namespace

void StartClassifying(ImageClassifier& classifier, uint32_t width)
{
    classifier.width = width;
    classifier.started = false;
    classifier.bilevel = true;
    classifier.gray = true;
    classifier.manyColours = false;
    classifier.colourCount = 0;
    classifier.lastColour = 0;
    ClearTable(classifier.table);
}

void ClassifyRows(ImageClassifier& classifier, const unsigned char* pixels, size_t stride,
                  uint32_t rowCount)
{
    if (classifier.width == 0)
        return;
    // The first pixel starts the first run.
    if (!classifier.started && rowCount > 0) {
        classifier.started = true;
        classifier.lastColour = ColourAt(pixels);
        AddIfNew(classifier, classifier.lastColour);
    }
    for (uint32_t row = 0; row < rowCount && !ClassificationSettled(classifier); ++row)
        ClassifyRow(classifier, pixels + row * stride);
}

bool ClassificationSettled(const ImageClassifier& classifier)
{
    return classifier.manyColours;
}

FPDF_FLATEFORM ClassifiedForm(const ImageClassifier& classifier, uint32_t height)
{
    FPDF_FLATEFORM form{};
    form.width = classifier.width;
    form.height = height;
    if (classifier.bilevel) {
        form.colorSpace = FPDF_FLATE_GRAY;
        form.bitsPerComponent = 1;
    } else if (classifier.gray) {
        form.colorSpace = FPDF_FLATE_GRAY;
        form.bitsPerComponent = 8;
    } else if (!classifier.manyColours) {
        form.colorSpace = FPDF_FLATE_INDEXED;
        form.bitsPerComponent = IndexBits(classifier.colourCount);
        form.paletteSize = int(classifier.colourCount);
        for (uint32_t index = 0; index < classifier.colourCount; ++index) {
            const uint32_t colour = classifier.palette[index];
            form.palette[3 * index] = static_cast<unsigned char>(colour >> 16);
            form.palette[3 * index + 1] = static_cast<unsigned char>(colour >> 8);
            form.palette[3 * index + 2] = static_cast<unsigned char>(colour);
        }
    } else {
        form.colorSpace = FPDF_FLATE_RGB;
        form.bitsPerComponent = 8;
    }
    return form;
}

int FlateImageLevel(const FPDF_FLATEFORM& form)
{
    return form.colorSpace == FPDF_FLATE_RGB ? 1 : 6;
}

uint64_t FlateRowBytes(const FPDF_FLATEFORM& form)
{
    const int bits = form.bitsPerComponent;
    const bool packedBits = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    if (form.width == 0 || form.height == 0)
        return 0;
    switch (form.colorSpace) {
    case FPDF_FLATE_GRAY:
        return packedBits ? (uint64_t(form.width) * bits + 7) / 8 : 0;
    case FPDF_FLATE_INDEXED:
        if (!packedBits || form.paletteSize < 1 || form.paletteSize > (1 << bits))
            return 0;
        return (uint64_t(form.width) * bits + 7) / 8;
    case FPDF_FLATE_RGB:
        return bits == 8 ? uint64_t(form.width) * 3 : 0;
    default:
        return 0;
    }
}

namespace {

constexpr size_t kOutputSize = 64 * 1024;

}  // namespace

struct FlateImageEncoder {
    FPDF_FLATEFORM form;
    FlateSink sink;
    void* sinkParam;
    size_t rowBytes;
    // Each a filter type byte and a row: the row above, converted, whose place the
    // filtered row takes, and the row being converted.
    std::vector<unsigned char> above;
    std::vector<unsigned char> current;
    ColourTable table;
    z_stream stream{};
    bool streamOpen = false;
    bool failed = false;
    uint32_t rowsDone = 0;
    unsigned char output[kOutputSize];
};

void FlateImageEncoderDeleter::operator()(FlateImageEncoder* encoder) const
{
    if (encoder->streamOpen)
        deflateEnd(&encoder->stream);
    delete encoder;
}

namespace {

// Hands the sink what deflate wrote and gives deflate the whole buffer again.
bool DrainOutput(FlateImageEncoder& encoder)
{
    const size_t size = kOutputSize - encoder.stream.avail_out;
    if (size > 0 && encoder.sink(encoder.sinkParam, encoder.output, size) == 0)
        return false;
    encoder.stream.next_out = encoder.output;
    encoder.stream.avail_out = kOutputSize;
    return true;
}

bool Deflate(FlateImageEncoder& encoder, const unsigned char* data, size_t size)
{
    z_stream& stream = encoder.stream;
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    while (stream.avail_in > 0) {
        if (deflate(&stream, Z_NO_FLUSH) == Z_STREAM_ERROR)
            return false;
        if (stream.avail_out == 0 && !DrainOutput(encoder))
            return false;
    }
    return true;
}

// Each converts one row of B, G, R, A pixels into samples at out, and answers
// whether every pixel has its exact place in the form.
bool ConvertBilevelRow(const unsigned char* pixels, uint32_t width, unsigned char* out)
{
    uint32_t other = 0;   // any pixel that is neither black nor white sets bits here
    unsigned char byte = 0;
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t colour = ColourAt(pixels + 4 * size_t(x));
        other |= (colour + 1) & 0xFFFFFE;   // zero only for 0 and 0xFFFFFF
        byte = static_cast<unsigned char>((byte << 1) | (colour & 1));
        if ((x & 7) == 7)
            *out++ = byte;
    }
    if (width & 7)
        *out = static_cast<unsigned char>(byte << (8 - (width & 7)));
    return other == 0;
}

bool ConvertGrayRow(const unsigned char* pixels, uint32_t width, unsigned char* out)
{
    unsigned differences = 0;
    for (uint32_t x = 0; x < width; ++x) {
        const unsigned char* pixel = pixels + 4 * size_t(x);
        differences |= unsigned(pixel[0] ^ pixel[1]) | unsigned(pixel[0] ^ pixel[2]);
        out[x] = pixel[0];
    }
    return differences == 0;
}

bool ConvertRgbRow(const unsigned char* pixels, uint32_t width, unsigned char* out)
{
    for (uint32_t x = 0; x < width; ++x) {
        const unsigned char* pixel = pixels + 4 * size_t(x);
        out[0] = pixel[2];
        out[1] = pixel[1];
        out[2] = pixel[0];
        out += 3;
    }
    return true;
}

bool ConvertIndexedRow(const ColourTable& table, int bits, const unsigned char* pixels,
                       uint32_t width, unsigned char* out)
{
    const unsigned perByte = 8 / unsigned(bits);
    uint32_t lastColour = ~0u;
    unsigned index = 0;
    unsigned byte = 0;
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t colour = ColourAt(pixels + 4 * size_t(x));
        if (colour != lastColour) {
            const uint32_t slot = FindSlot(table, colour);
            if (table.keys[slot] == 0)
                return false;
            index = table.indices[slot];
            lastColour = colour;
        }
        byte = (byte << bits) | index;
        if ((x & (perByte - 1)) == perByte - 1) {
            *out++ = static_cast<unsigned char>(byte);
            byte = 0;
        }
    }
    const unsigned left = width & (perByte - 1);
    if (left != 0)
        *out = static_cast<unsigned char>(byte << (bits * (perByte - left)));
    return true;
}

bool ConvertRow(const FlateImageEncoder& encoder, const unsigned char* pixels,
                unsigned char* out)
{
    const FPDF_FLATEFORM& form = encoder.form;
    switch (form.colorSpace) {
    case FPDF_FLATE_GRAY:
        return form.bitsPerComponent == 1 ? ConvertBilevelRow(pixels, form.width, out)
                                          : ConvertGrayRow(pixels, form.width, out);
    case FPDF_FLATE_INDEXED:
        return ConvertIndexedRow(encoder.table, form.bitsPerComponent, pixels, form.width,
                                 out);
    default:
        return ConvertRgbRow(pixels, form.width, out);
    }
}

// A residual taken as a signed byte, as PNG's heuristic weighs it.
unsigned Magnitude(int residual)
{
    const int value = static_cast<signed char>(residual);
    return unsigned(value < 0 ? -value : value);
}

// Without branches on the data, so the loops that use it vectorise.
int Paeth(int left, int up, int upLeft)
{
    const int toLeft = std::abs(up - upLeft);
    const int toUp = std::abs(left - upLeft);
    const int toUpLeft = std::abs(left + up - 2 * upLeft);
    const int upOrUpLeft = toUp <= toUpLeft ? up : upLeft;
    return toLeft <= toUp && toLeft <= toUpLeft ? left : upOrUpLeft;
}

// Adds each filter type's sum of residual magnitudes over bytes from ... to - 1,
// from >= bpp, to sums.
template <size_t bpp>
void AddSums(const unsigned char* row, const unsigned char* above, size_t from, size_t to,
             uint32_t* sums)
{
    uint32_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
    for (size_t i = from; i < to; ++i) {
        const int value = row[i], left = row[i - bpp], upper = above[i];
        none += Magnitude(value);
        sub += Magnitude(value - left);
        up += Magnitude(value - upper);
        average += Magnitude(value - ((left + upper) >> 1));
        paeth += Magnitude(value - Paeth(left, upper, above[i - bpp]));
    }
    sums[0] += none;
    sums[1] += sub;
    sums[2] += up;
    sums[3] += average;
    sums[4] += paeth;
}

// PNG's heuristic: the filter type whose residuals have the least sum of magnitudes.
// bpp is the bytes a pixel, the distance to "left".
template <size_t bpp>
int ChooseFilter(const unsigned char* row, const unsigned char* above, size_t length)
{
    uint64_t sums[5] = {};
    // The first pixel has nothing to its left: Sub is None and Paeth is Up.
    for (size_t i = 0; i < bpp && i < length; ++i) {
        const int value = row[i], upper = above[i];
        sums[0] += Magnitude(value);
        sums[1] += Magnitude(value);
        sums[2] += Magnitude(value - upper);
        sums[3] += Magnitude(value - (upper >> 1));
        sums[4] += Magnitude(value - upper);
    }
    // In pieces whose sums fit 32 bits.
    constexpr size_t kPiece = size_t(1) << 20;
    for (size_t from = bpp; from < length; from += kPiece) {
        uint32_t part[5] = {};
        AddSums<bpp>(row, above, from, std::min(length, from + kPiece), part);
        for (int type = 0; type < 5; ++type)
            sums[type] += part[type];
    }
    int best = 0;
    for (int type = 1; type < 5; ++type) {
        if (sums[type] < sums[best])
            best = type;
    }
    return best;
}

int Predict(int type, int left, int up, int upLeft)
{
    switch (type) {
    case 1: return left;
    case 2: return up;
    case 3: return (left + up) >> 1;
    case 4: return Paeth(left, up, upLeft);
    default: return 0;
    }
}

// Overwrites above, the row before, with row filtered by type: from the right, so
// that the bytes of the row above to the left are still there when they are read.
template <size_t bpp, int type>
void FilterOverAbove(const unsigned char* row, unsigned char* above, size_t length)
{
    for (size_t i = length; i-- > bpp;) {
        const int prediction = Predict(type, row[i - bpp], above[i], above[i - bpp]);
        above[i] = static_cast<unsigned char>(row[i] - prediction);
    }
    for (size_t i = std::min(bpp, length); i-- > 0;)
        above[i] = static_cast<unsigned char>(row[i] - Predict(type, 0, above[i], 0));
}

template <size_t bpp>
void FilterRow(int type, const unsigned char* row, unsigned char* above, size_t length)
{
    switch (type) {
    case 1: FilterOverAbove<bpp, 1>(row, above, length); break;
    case 2: FilterOverAbove<bpp, 2>(row, above, length); break;
    case 3: FilterOverAbove<bpp, 3>(row, above, length); break;
    case 4: FilterOverAbove<bpp, 4>(row, above, length); break;
    default: std::memcpy(above, row, length); break;
    }
}

// Leaves the filtered current row, with its type byte, in encoder.above.
void FilterCurrentRow(FlateImageEncoder& encoder)
{
    const unsigned char* row = encoder.current.data() + 1;
    unsigned char* above = encoder.above.data() + 1;
    const FPDF_FLATEFORM& form = encoder.form;
    int type = 0;
    if (form.colorSpace == FPDF_FLATE_RGB) {
        type = ChooseFilter<3>(row, above, encoder.rowBytes);
        FilterRow<3>(type, row, above, encoder.rowBytes);
    } else if (form.colorSpace == FPDF_FLATE_GRAY && form.bitsPerComponent == 8) {
        type = ChooseFilter<1>(row, above, encoder.rowBytes);
        FilterRow<1>(type, row, above, encoder.rowBytes);
    } else {
        std::memcpy(above, row, encoder.rowBytes);
    }
    encoder.above[0] = static_cast<unsigned char>(type);
}

bool EncodeRow(FlateImageEncoder& encoder, const unsigned char* pixels)
{
    if (!ConvertRow(encoder, pixels, encoder.current.data() + 1))
        return false;
    FilterCurrentRow(encoder);
    if (!Deflate(encoder, encoder.above.data(), encoder.above.size()))
        return false;
    // The row just converted is the next one's row above.
    std::swap(encoder.above, encoder.current);
    ++encoder.rowsDone;
    return true;
}

void FillTable(ColourTable& table, const FPDF_FLATEFORM& form)
{
    ClearTable(table);
    for (int index = 0; index < form.paletteSize; ++index) {
        const unsigned char* entry = form.palette + 3 * index;
        const uint32_t colour = (uint32_t(entry[0]) << 16) | (uint32_t(entry[1]) << 8) | entry[2];
        const uint32_t slot = FindSlot(table, colour);
        // A colour listed twice keeps its first index.
        if (table.keys[slot] == 0)
            AddColour(table, slot, colour, unsigned(index));
    }
}

}  // namespace

FlateImageEncoderPtr StartFlateEncoding(const FPDF_FLATEFORM& form, FlateSink sink,
                                        void* sinkParam, int level)
{
    const uint64_t rowBytes = FlateRowBytes(form);
    // A row and its type byte go to deflate in one piece.
    if (rowBytes == 0 || rowBytes >= UINT32_MAX || sink == nullptr || level < 0 || level > 9)
        return nullptr;
    try {
        FlateImageEncoderPtr encoder(new FlateImageEncoder);
        encoder->form = form;
        encoder->sink = sink;
        encoder->sinkParam = sinkParam;
        encoder->rowBytes = size_t(rowBytes);
        // The first row's row above is zeros, as in PNG.
        encoder->above.assign(encoder->rowBytes + 1, 0);
        encoder->current.assign(encoder->rowBytes + 1, 0);
        if (form.colorSpace == FPDF_FLATE_INDEXED)
            FillTable(encoder->table, form);
        if (deflateInit(&encoder->stream, level) != Z_OK)
            return nullptr;
        encoder->streamOpen = true;
        encoder->stream.next_out = encoder->output;
        encoder->stream.avail_out = kOutputSize;
        return encoder;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool EncodeFlateRows(FlateImageEncoder& encoder, const unsigned char* pixels, size_t stride,
                     uint32_t rowCount)
{
    if (encoder.failed || rowCount > encoder.form.height - encoder.rowsDone) {
        encoder.failed = true;
        return false;
    }
    for (uint32_t row = 0; row < rowCount; ++row) {
        if (!EncodeRow(encoder, pixels + row * stride)) {
            encoder.failed = true;
            return false;
        }
    }
    return true;
}

bool FinishFlateEncoding(FlateImageEncoder& encoder)
{
    // Nothing may follow, whether the stream ends or not.
    const bool whole = !encoder.failed && encoder.rowsDone == encoder.form.height;
    encoder.failed = true;
    if (!whole)
        return false;
    encoder.stream.next_in = nullptr;
    encoder.stream.avail_in = 0;
    for (;;) {
        const int result = deflate(&encoder.stream, Z_FINISH);
        if (result == Z_STREAM_ERROR || !DrainOutput(encoder))
            return false;
        if (result == Z_STREAM_END)
            return true;
    }
}
