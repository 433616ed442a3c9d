// Lossless pages and the document information: the classifier's forms, the
// encoder's data and the writer's Flate image objects, through saved PDFs that
// check_writer.sh has independent readers judge (the checks in NAME.args and
// NAME.extras), and the writer's structural check.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/pdf_structure_check.h"
#include "pdfwriter/lossless_image.h"
#include "pdfwriter/pdf_writer.h"
#include "tests/pdfwriter/writer_test_files.h"

namespace {

using namespace writer_test;

// A top-down 32-bit bitmap, B, G, R, A. Its rows are 8 bytes longer than its pixels,
// filled with a colour of their own, so that a reader of the padding is seen.
struct Bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t stride = 0;
    Bytes pixels;
};

// colourAt gives 0xRRGGBB; alpha varies from pixel to pixel, as it is to be ignored.
Bitmap MakeBitmap(uint32_t width, uint32_t height,
                  const std::function<uint32_t(uint32_t x, uint32_t y)>& colourAt)
{
    Bitmap bitmap{width, height, size_t(width) * 4 + 8, {}};
    bitmap.pixels.assign(bitmap.stride * height, 0xA5);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t colour = colourAt(x, y);
            unsigned char* pixel = bitmap.pixels.data() + y * bitmap.stride + 4 * x;
            pixel[0] = static_cast<unsigned char>(colour);
            pixel[1] = static_cast<unsigned char>(colour >> 8);
            pixel[2] = static_cast<unsigned char>(colour >> 16);
            pixel[3] = static_cast<unsigned char>(x * 37 + y * 101);
        }
    }
    return bitmap;
}

const unsigned char* Row(const Bitmap& bitmap, uint32_t y)
{
    return bitmap.pixels.data() + y * bitmap.stride;
}

// Classifies the bitmap fed in strips of stripRows rows.
FPDF_FLATEFORM Classify(const Bitmap& bitmap, uint32_t stripRows, bool* settled = nullptr)
{
    ImageClassifier classifier;
    StartClassifying(classifier, bitmap.width);
    for (uint32_t y = 0; y < bitmap.height; y += stripRows)
        ClassifyRows(classifier, Row(bitmap, y), bitmap.stride,
                     std::min(stripRows, bitmap.height - y));
    if (settled)
        *settled = ClassificationSettled(classifier);
    return ClassifiedForm(classifier, bitmap.height);
}

int AppendToBytes(void* param, const unsigned char* data, size_t size)
{
    Bytes& bytes = *static_cast<Bytes*>(param);
    bytes.insert(bytes.end(), data, data + size);
    return 1;
}

// The data of the bitmap in form, fed in strips of stripRows rows; empty when the
// encoder refuses it.
Bytes Encode(const Bitmap& bitmap, const FPDF_FLATEFORM& form, uint32_t stripRows)
{
    Bytes data;
    FlateImageEncoderPtr encoder =
        StartFlateEncoding(form, AppendToBytes, &data, FlateImageLevel(form));
    if (!encoder)
        return {};
    for (uint32_t y = 0; y < bitmap.height; y += stripRows) {
        if (!EncodeFlateRows(*encoder, Row(bitmap, y), bitmap.stride,
                             std::min(stripRows, bitmap.height - y)))
            return {};
    }
    return FinishFlateEncoding(*encoder) ? data : Bytes();
}

// The filter types of the rows of data, inflated.
std::vector<int> FilterTypes(const Bytes& data, const FPDF_FLATEFORM& form)
{
    const size_t rowSize = size_t(FlateRowBytes(form)) + 1;
    Bytes rows(rowSize * form.height + 1);
    uLongf size = uLongf(rows.size());
    if (uncompress(rows.data(), &size, data.data(), uLong(data.size())) != Z_OK ||
        size != rowSize * form.height)
        return {};
    std::vector<int> types;
    for (uint32_t y = 0; y < form.height; ++y)
        types.push_back(rows[y * rowSize]);
    return types;
}

// The source pixels as a PPM, which the exact render is compared with.
void WritePpm(const std::string& path, const Bitmap& bitmap)
{
    std::string text = "P6\n" + std::to_string(bitmap.width) + " " +
                       std::to_string(bitmap.height) + "\n255\n";
    for (uint32_t y = 0; y < bitmap.height; ++y) {
        for (uint32_t x = 0; x < bitmap.width; ++x) {
            const unsigned char* pixel = Row(bitmap, y) + 4 * x;
            text += char(pixel[2]);
            text += char(pixel[1]);
            text += char(pixel[0]);
        }
    }
    WriteFile(path, text);
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    WriteFile(path, text);
}

// A page of one point a pixel (10 x 10 points for a form without pixels), drawn over
// entirely by the image of data in form, loaded through access; whether the load
// accepted it.
bool AddLosslessPage(FPDF_DOCUMENT document, const FPDF_FLATEFORM& form,
                     FPDF_FILEACCESS access)
{
    const bool empty = form.width == 0 || form.height == 0;
    const double width = empty ? 10 : form.width, height = empty ? 10 : form.height;
    FPDF_PAGE page = FPDFPage_New(document, 99, width, height);
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    const bool loaded = FPDFImageObj_LoadFlateFileInline(object, &form, &access);
    FPDFPageObj_Transform(object, width, 0, 0, height, 0, 0);
    FPDFPage_InsertObject(page, object);
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    return loaded;
}

// Rows in bands of eight, each made for one PNG filter type to win: small values
// about 0 (None), a ramp across (Sub), a pattern repeated down (Up), each value the
// mean of its left and upper ones (Average), vertical stripes beside rows of one
// value (Paeth). Gray, or RGB of three shifted copies.
std::vector<int> FilterBandValues(uint32_t width, uint32_t height)
{
    std::vector<int> values(size_t(width) * height);
    auto noise = [](uint32_t x, uint32_t y) { return int(((x * 73856093u) ^ (y * 19349663u)) >> 7); };
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            int value = 0;
            switch (y / 8) {
            case 0: value = noise(x, y) % 5 - 2; break;
            case 1: value = int(x * 9 + y * 101); break;
            case 2: value = int(x * 53 % 251 + y); break;
            case 3:
                value = y == 24 || x == 0 ? noise(x, y)
                                          : (values[y * width + x - 1] + values[(y - 1) * width + x]) >> 1;
                break;
            default: value = x < width / 2 ? int(x / 3 * 40) : int(y * 23); break;
            }
            values[y * width + x] = value & 255;
        }
    }
    return values;
}

Bitmap FilterBands(bool rgb)
{
    const uint32_t width = 48, height = 40;
    const std::vector<int> values = FilterBandValues(width + 3, height);
    return MakeBitmap(width, height, [&](uint32_t x, uint32_t y) {
        const uint32_t red = uint32_t(values[y * (width + 3) + x]);
        if (!rgb)
            return red * 0x010101u;
        const uint32_t green = uint32_t(values[y * (width + 3) + x + 3]);
        const uint32_t blue = uint32_t(values[y * (width + 3) + width - 1 - x]);
        return (red << 16) | (green << 8) | blue;
    });
}

struct FormCase {
    const char* name;
    Bitmap (*make)();
    int colorSpace;
    int bits;
    int paletteSize;
    const char* listed;    // the colour space as pdfimages -list names it
    bool everyFilter;      // the rows use all five filter types
};

const uint32_t kFourColours[] = {0x1F77B4, 0xFF7F0E, 0x2CA02C, 0xD62728};

const FormCase kForms[] = {
    // 13 wide: each row's last byte holds 5 pixels and 3 padding bits.
    {"bilevel_13x7", [] { return MakeBitmap(13, 7, [](uint32_t x, uint32_t y) {
         return (x * 7 + y * 3) % 5 < 2 ? 0u : 0xFFFFFFu; }); },
     FPDF_FLATE_GRAY, 1, 0, "gray", false},
    {"white_only", [] { return MakeBitmap(9, 3, [](uint32_t, uint32_t) { return 0xFFFFFFu; }); },
     FPDF_FLATE_GRAY, 1, 0, "gray", false},
    {"gray_bands", [] { return FilterBands(false); }, FPDF_FLATE_GRAY, 8, 0, "gray", true},
    {"single_pixel", [] { return MakeBitmap(1, 1, [](uint32_t, uint32_t) { return 0x336699u; }); },
     FPDF_FLATE_INDEXED, 1, 1, "index", false},
    {"red_blue_5x5", [] { return MakeBitmap(5, 5, [](uint32_t x, uint32_t y) {
         return (x + y) % 2 ? 0xFF0000u : 0x0000FFu; }); },
     FPDF_FLATE_INDEXED, 1, 2, "index", false},
    // Two grays other than black and white are gray, not a palette.
    {"two_grays", [] { return MakeBitmap(6, 4, [](uint32_t x, uint32_t) {
         return x < 3 ? 0x404040u : 0xC0C0C0u; }); },
     FPDF_FLATE_GRAY, 8, 0, "gray", false},
    {"indexed_4_7x5", [] { return MakeBitmap(7, 5, [](uint32_t x, uint32_t y) {
         return kFourColours[(x + 2 * y) % 4]; }); },
     FPDF_FLATE_INDEXED, 2, 4, "index", false},
    {"indexed_16_9x16", [] { return MakeBitmap(9, 16, [](uint32_t x, uint32_t y) {
         return ((x + y * 3) % 16) * 0x0F0A01u + 0x100000u; }); },
     FPDF_FLATE_INDEXED, 4, 16, "index", false},
    {"indexed_256", [] { return MakeBitmap(16, 16, [](uint32_t x, uint32_t y) {
         const uint32_t red = x * 16 + y;
         return (red << 16) | ((255 - red) << 8) | ((red * 7) & 255); }); },
     FPDF_FLATE_INDEXED, 8, 256, "index", false},
    // One colour more than a palette holds: the last 15 pixels repeat the 257th.
    {"rgb_257", [] { return MakeBitmap(17, 16, [](uint32_t x, uint32_t y) {
         const uint32_t index = std::min(y * 17 + x, 256u);
         return (index << 12) | (index & 0xFF); }); },
     FPDF_FLATE_RGB, 8, 0, "rgb", false},
    {"rgb_bands", [] { return FilterBands(true); }, FPDF_FLATE_RGB, 8, 0, "rgb", true},
    // Every gray, then one colour: a palette cannot hold them, nor a gray image.
    {"grays_and_a_colour", [] { return MakeBitmap(17, 16, [](uint32_t x, uint32_t y) {
         const uint32_t index = y * 17 + x;
         return index < 256 ? index * 0x010101u : 0xFF0000u; }); },
     FPDF_FLATE_RGB, 8, 0, "rgb", false},
};

class LosslessFormTest : public testing::TestWithParam<FormCase> {};

// Each form through a saved PDF: the smallest exact form is found, and readers show
// the image with that form's colour space and bits, pixel for pixel as the source.
TEST_P(LosslessFormTest, ReadersShowTheSourcePixels)
{
    const FormCase& formCase = GetParam();
    const Bitmap bitmap = formCase.make();
    bool settled = false;
    const FPDF_FLATEFORM form = Classify(bitmap, 3, &settled);
    EXPECT_EQ(form.colorSpace, formCase.colorSpace);
    EXPECT_EQ(form.bitsPerComponent, formCase.bits);
    EXPECT_EQ(form.paletteSize, formCase.paletteSize);
    EXPECT_EQ(settled, formCase.colorSpace == FPDF_FLATE_RGB);
    const Bytes data = Encode(bitmap, form, 2);
    ASSERT_FALSE(data.empty());
    const std::vector<int> types = FilterTypes(data, form);
    ASSERT_EQ(types.size(), bitmap.height);
    if (formCase.everyFilter) {
        for (int type = 0; type < 5; ++type)
            EXPECT_NE(std::count(types.begin(), types.end(), type), 0) << "filter type " << type;
    }

    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    MemoryFile file{data};
    ASSERT_TRUE(AddLosslessPage(document, form, AccessTo(file)));
    const std::string pdf = Save(document);
    std::string why;
    EXPECT_TRUE(pdf_structure::CheckPdfStructure(pdf, &why)) << why;
    const std::string name = std::string("lossless_") + formCase.name;
    SaveForReaders(document, name, {"--pages", "1", "--images", "1", "--pdfjs"});
    WritePpm(name + ".ppm", bitmap);
    WriteLines(name + ".extras",
               {"--flate-image", "0", std::to_string(bitmap.width), std::to_string(bitmap.height),
                formCase.listed, std::to_string(formCase.bits), "--exact", "1", name + ".ppm"});
}

INSTANTIATE_TEST_SUITE_P(Forms, LosslessFormTest, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& info) {
                             return std::string(info.param.name);
                         });

// How the rows come, a row at a time or in strips of any height, changes neither the
// form, palette order included, nor a byte of the data.
TEST(LosslessStripTest, StripsChangeNothing)
{
    for (const FormCase& formCase : kForms) {
        SCOPED_TRACE(formCase.name);
        const Bitmap bitmap = formCase.make();
        const FPDF_FLATEFORM whole = Classify(bitmap, bitmap.height);
        const Bytes data = Encode(bitmap, whole, bitmap.height);
        for (uint32_t strip : {1u, 5u}) {
            const FPDF_FLATEFORM form = Classify(bitmap, strip);
            EXPECT_EQ(std::memcmp(&form, &whole, sizeof form), 0) << strip;
            EXPECT_EQ(Encode(bitmap, form, strip), data) << strip;
        }
    }
}

// Pixels whose form is another, or more rows than the form has, make the encoder
// stop, and it takes nothing afterwards; too few rows do not end a stream.
TEST(LosslessEncoderTest, RefusesWhatTheFormCannotHold)
{
    const Bitmap bilevel = kForms[0].make();
    const Bitmap gray = kForms[2].make();
    const Bitmap fourColours = kForms[6].make();
    const Bitmap rgb = kForms[10].make();
    struct Case {
        const char* name;
        const Bitmap& bitmap;
        FPDF_FLATEFORM form;
        uint32_t rows;      // fed before Finish
    };
    FPDF_FLATEFORM grayAsBilevel = Classify(gray, 8);
    grayAsBilevel.bitsPerComponent = 1;
    FPDF_FLATEFORM tooFewColours = Classify(fourColours, 8);
    tooFewColours.paletteSize = 3;
    FPDF_FLATEFORM shorter = Classify(bilevel, 8);
    shorter.height -= 1;
    FPDF_FLATEFORM taller = Classify(bilevel, 8);
    taller.height += 1;
    const Case cases[] = {
        {"colour_in_gray", rgb, Classify(gray, 8), rgb.height},
        {"gray_in_bilevel", gray, grayAsBilevel, gray.height},
        {"colour_outside_the_palette", fourColours, tooFewColours, fourColours.height},
        {"rows_past_the_height", bilevel, shorter, bilevel.height},
        {"rows_short_of_the_height", bilevel, taller, bilevel.height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data;
        FlateImageEncoderPtr encoder = StartFlateEncoding(c.form, AppendToBytes, &data, 6);
        ASSERT_TRUE(encoder);
        bool fed = true;
        for (uint32_t y = 0; y < c.rows && fed; ++y)
            fed = EncodeFlateRows(*encoder, Row(c.bitmap, y), c.bitmap.stride, 1);
        EXPECT_EQ(fed, c.form.height == c.rows + 1);
        EXPECT_FALSE(FinishFlateEncoding(*encoder));
        EXPECT_FALSE(EncodeFlateRows(*encoder, Row(c.bitmap, 0), c.bitmap.stride, 1));
    }
}

struct FailingSink {
    int callsBeforeFailure;
    int calls = 0;
};

int FailingWrite(void* param, const unsigned char*, size_t)
{
    FailingSink& sink = *static_cast<FailingSink*>(param);
    return sink.calls++ < sink.callsBeforeFailure;
}

// Noise that deflate cannot shrink: its data come in several pieces.
Bitmap Noise(uint32_t width, uint32_t height)
{
    return MakeBitmap(width, height, [](uint32_t x, uint32_t y) {
        uint32_t value = x * 2654435761u ^ (y + 1) * 40503u;
        value ^= value >> 13;
        value *= 0x5BD1E995u;
        return (value ^ (value >> 15)) & 0xFFFFFF;
    });
}

// A sink that fails, at its first piece or a later one, fails the encoding.
TEST(LosslessEncoderTest, SinkFailureEndsIt)
{
    const Bitmap noise = Noise(160, 160);
    const FPDF_FLATEFORM form = Classify(noise, 160);
    ASSERT_EQ(form.colorSpace, FPDF_FLATE_RGB);
    for (int callsBeforeFailure : {0, 1}) {
        FailingSink sink{callsBeforeFailure};
        FlateImageEncoderPtr encoder = StartFlateEncoding(form, FailingWrite, &sink, 1);
        ASSERT_TRUE(encoder);
        const bool encoded = EncodeFlateRows(*encoder, noise.pixels.data(), noise.stride, 160);
        EXPECT_FALSE(encoded && FinishFlateEncoding(*encoder)) << callsBeforeFailure;
        EXPECT_EQ(sink.calls, callsBeforeFailure + 1);
    }
}

FPDF_FLATEFORM Form(uint32_t width, uint32_t height, int colorSpace, int bits, int paletteSize)
{
    FPDF_FLATEFORM form{};
    form.width = width;
    form.height = height;
    form.colorSpace = colorSpace;
    form.bitsPerComponent = bits;
    form.paletteSize = paletteSize;
    return form;
}

// Forms no PDF can hold are refused by the encoder and the load alike, and the
// load leaves its object without data: the page draws nothing.
TEST(LosslessRefusalTest, ImpossibleFormsAreRefused)
{
    const FPDF_FLATEFORM forms[] = {
        Form(0, 4, FPDF_FLATE_GRAY, 8, 0),
        Form(4, 0, FPDF_FLATE_GRAY, 8, 0),
        Form(4, 4, FPDF_FLATE_GRAY, 3, 0),
        Form(4, 4, FPDF_FLATE_GRAY, 16, 0),
        Form(4, 4, FPDF_FLATE_RGB, 4, 0),
        Form(4, 4, FPDF_FLATE_INDEXED, 8, 0),
        Form(4, 4, FPDF_FLATE_INDEXED, 1, 3),
        Form(4, 4, FPDF_FLATE_INDEXED, 8, 257),
        Form(4, 4, 0, 8, 0),
        Form(4, 4, 4, 8, 0),
    };
    const Bitmap gray = MakeBitmap(4, 4, [](uint32_t x, uint32_t) { return x * 0x404040u; });
    const FPDF_FLATEFORM good = Classify(gray, 4);
    const Bytes data = Encode(gray, good, 4);
    ASSERT_FALSE(data.empty());
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    for (const FPDF_FLATEFORM& form : forms) {
        SCOPED_TRACE(testing::Message() << form.width << "x" << form.height << " space "
                                        << form.colorSpace << " bits " << form.bitsPerComponent
                                        << " palette " << form.paletteSize);
        Bytes ignored;
        EXPECT_FALSE(StartFlateEncoding(form, AppendToBytes, &ignored, 6));
        EXPECT_EQ(FlateRowBytes(form), 0u);
        MemoryFile file{data};
        EXPECT_FALSE(AddLosslessPage(document, form, AccessTo(file)));
    }
    for (int level : {-1, 10})
        EXPECT_FALSE(StartFlateEncoding(good, AppendToBytes, nullptr, level));
    EXPECT_FALSE(StartFlateEncoding(good, nullptr, nullptr, 6));
    const std::string pdf = Save(document);
    EXPECT_EQ(pdf.find("/XObject"), std::string::npos);
    SaveForReaders(document, "lossless_refused_forms",
                   {"--pages", std::to_string(std::size(forms)), "--images", "0", "--pdfjs"});
}

// Data that are no zlib stream, or cannot be read, are refused, and data loaded
// earlier are dropped.
TEST(LosslessLoadTest, RefusesDataThatAreNoZlibStream)
{
    const Bitmap bitmap = kForms[4].make();
    const FPDF_FLATEFORM form = Classify(bitmap, 5);
    const Bytes data = Encode(bitmap, form, 5);
    Bytes dictionary = data;
    dictionary[0] = 0x78;           // a preset dictionary, which readers do not have
    dictionary[1] = 0x20;
    const struct {
        const char* name;
        Bytes bytes;
        int failFromCall;
    } cases[] = {
        {"empty", {}, -1},
        {"text", Bytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b', ' ', 'd', 'a', 't', 'a'}, -1},
        {"seven_bytes", Bytes(data.begin(), data.begin() + 7), -1},
        {"header_check_wrong", [&] { Bytes b = data; b[1] ^= 1; return b; }(), -1},
        {"preset_dictionary", dictionary, -1},
        {"read_fails", data, 0},
    };
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
        MemoryFile good{data};
        FPDF_FILEACCESS goodAccess = AccessTo(good);
        ASSERT_TRUE(FPDFImageObj_LoadFlateFileInline(object, &form, &goodAccess));
        MemoryFile file{c.bytes, c.failFromCall};
        FPDF_FILEACCESS access = AccessTo(file);
        EXPECT_FALSE(FPDFImageObj_LoadFlateFileInline(object, &form, &access));
        EXPECT_FALSE(file.outOfBounds);
        FPDF_PAGE page = FPDFPage_New(document, 99, 5, 5);
        FPDFPageObj_Transform(object, 5, 0, 0, 5, 0, 0);
        FPDFPage_InsertObject(page, object);
        FPDFPage_GenerateContent(page);
        FPDF_ClosePage(page);
    }
    EXPECT_EQ(Save(document).find("/XObject"), std::string::npos);
    FPDF_CloseDocument(document);
}

// Lossless data that stay in their file: the load reads their first block only, the
// save copies them and gives the file a copying load gives, and readers show it.
TEST(LosslessReferenceTest, SaveCopiesTheDataFromTheirFile)
{
    const Bitmap noise = Noise(200, 150);
    const FPDF_FLATEFORM form = Classify(noise, 150);
    const Bytes data = Encode(noise, form, 16);
    ASSERT_GT(data.size(), 64u * 1024);
    ReferencedFile referenced{{data}};
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    ASSERT_TRUE(AddLosslessPage(document, form, referenced.Access()));
    EXPECT_EQ(referenced.file.calls, 1);
    EXPECT_EQ(referenced.reopens, 0);

    FPDF_DOCUMENT copied = FPDF_CreateNewDocument();
    MemoryFile file{data};
    ASSERT_TRUE(AddLosslessPage(copied, form, AccessTo(file)));
    const std::string pdf = Save(document);
    EXPECT_EQ(referenced.reopens, 1);
    EXPECT_EQ(referenced.closes, 1);
    EXPECT_EQ(pdf, Save(copied));
    FPDF_CloseDocument(copied);
    std::string why;
    EXPECT_TRUE(pdf_structure::CheckPdfStructure(pdf, &why)) << why;
    SaveForReaders(document, "lossless_referenced", {"--pages", "1", "--images", "1", "--pdfjs"});
    WritePpm("lossless_referenced.ppm", noise);
    WriteLines("lossless_referenced.extras", {"--flate-image", "0", "200", "150", "rgb", "8",
                                              "--exact", "1", "lossless_referenced.ppm"});
}

// Referenced data changed between the load and the save fail it as JPEG data do,
// writing no byte of a changed header; a change past the first 64 KiB is not seen.
TEST(LosslessReferenceTest, DataChangedBeforeTheSaveFailIt)
{
    const Bitmap noise = Noise(200, 150);
    const FPDF_FLATEFORM form = Classify(noise, 150);
    const Bytes data = Encode(noise, form, 16);
    const struct {
        const char* name;
        void (*change)(Bytes& bytes);
        bool saved;
    } changes[] = {
        {"unchanged", [](Bytes&) {}, true},
        {"past_the_header", [](Bytes& b) { b[70000] ^= 1; }, true},
        {"grown", [](Bytes& b) { b.push_back(0); }, false},
        {"shrunk", [](Bytes& b) { b.pop_back(); }, false},
        {"first_byte", [](Bytes& b) { b[0] ^= 1; }, false},
        {"end_of_the_header", [](Bytes& b) { b[65535] ^= 1; }, false},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        ReferencedFile referenced{{data}};
        FPDF_DOCUMENT document = FPDF_CreateNewDocument();
        ASSERT_TRUE(AddLosslessPage(document, form, referenced.Access()));
        c.change(referenced.file.bytes);
        MemorySink sink;
        EXPECT_EQ(bool(FPDF_SaveAsCopy(document, &sink.fileWrite, 0)), c.saved);
        EXPECT_EQ(referenced.closes, 1);
        if (!c.saved) {
            const Bytes& now = referenced.file.bytes;
            EXPECT_EQ(sink.bytes.find(std::string(now.begin(), now.begin() + 16)), std::string::npos);
        }
        FPDF_CloseDocument(document);
    }
}

std::vector<unsigned short> Utf16(const std::u16string& text)
{
    std::vector<unsigned short> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

struct InfoCase {
    const char* name;
    const char16_t* title;           // null: none
    FPDF_DATETIME creation;          // year 0: none
    FPDF_DATETIME modification;
    const char* producer;
    std::vector<std::string> expected;   // KEY VALUE pairs as pdfinfo -isodates reads them
};

const InfoCase kInfos[] = {
    {"info_japanese", u"日本語のタイトル：画像一覧", {2026, 12, 24, 21, 5, 9, 540},
     {2026, 12, 25, 8, 0, 0, 540}, "Quirewick 1.0",
     {"Title", "日本語のタイトル：画像一覧", "CreationDate", "2026-12-24T21:05:09+09",
      "ModDate", "2026-12-25T08:00:00+09", "Producer", "Quirewick 1.0"}},
    // Characters a literal string escapes, one beyond the BMP, offsets west of UTC
    // and in half hours, a leap day.
    {"info_escapes_offsets", u"(a) \\ b 😀", {1999, 2, 28, 23, 59, 59, -330},
     {2000, 2, 29, 0, 0, 0, 330}, "Q (x) \\ y",
     {"Title", "(a) \\ b 😀", "CreationDate", "1999-02-28T23:59:59-05:30", "ModDate",
      "2000-02-29T00:00:00+05:30", "Producer", "Q (x) \\ y"}},
    {"info_title_only", u"Only a title", {}, {}, nullptr, {"Title", "Only a title"}},
};

// A document of one small lossless page.
FPDF_DOCUMENT SmallDocument()
{
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    const Bitmap bitmap = kForms[4].make();
    const FPDF_FLATEFORM form = Classify(bitmap, 5);
    MemoryFile file{Encode(bitmap, form, 5)};
    EXPECT_TRUE(AddLosslessPage(document, form, AccessTo(file)));
    return document;
}

// The document information as pdfinfo reads it: any title, dates with their offset,
// the producer.
TEST(DocumentInfoTest, ReadersReadEveryField)
{
    for (const InfoCase& c : kInfos) {
        SCOPED_TRACE(c.name);
        FPDF_DOCUMENT document = SmallDocument();
        const std::vector<unsigned short> title = Utf16(c.title);
        const FPDF_DOCUMENTINFO info{reinterpret_cast<FPDF_WIDESTRING>(title.data()),
                                     c.creation.year ? &c.creation : nullptr,
                                     c.modification.year ? &c.modification : nullptr,
                                     c.producer};
        ASSERT_TRUE(FPDF_SetDocumentInfo(document, &info));
        const std::string pdf = Save(document);
        std::string why;
        EXPECT_TRUE(pdf_structure::CheckPdfStructure(pdf, &why)) << why;
        SaveForReaders(document, c.name, {"--pages", "1", "--pdfjs"});
        std::vector<std::string> extras;
        for (size_t index = 0; index + 1 < c.expected.size(); index += 2)
            extras.insert(extras.end(), {"--info", c.expected[index], c.expected[index + 1]});
        WriteLines(std::string(c.name) + ".extras", extras);
    }
}

// A title with an unpaired surrogate is written with U+FFFD in its place.
TEST(DocumentInfoTest, UnpairedSurrogatesBecomeReplacementCharacters)
{
    FPDF_DOCUMENT document = SmallDocument();
    const unsigned short title[] = {'a', 0xD800, 'b', 0xDC00, 0};
    const FPDF_DOCUMENTINFO info{title, nullptr, nullptr, nullptr};
    ASSERT_TRUE(FPDF_SetDocumentInfo(document, &info));
    const std::string pdf = Save(document);
    FPDF_CloseDocument(document);
    EXPECT_NE(pdf.find("/Title <FEFF0061FFFD0062FFFD> "), std::string::npos);
    EXPECT_TRUE(pdf_structure::CheckPdfStructure(pdf));
}

// Values a PDF date or ASCII cannot hold are refused, and the document keeps the
// information it had.
TEST(DocumentInfoTest, RefusedValuesLeaveTheInformation)
{
    const FPDF_DATETIME good{2026, 1, 31, 12, 0, 0, 540};
    const FPDF_DATETIME badDates[] = {
        {-1, 1, 1, 0, 0, 0, 0},      {10000, 1, 1, 0, 0, 0, 0}, {2026, 0, 1, 0, 0, 0, 0},
        {2026, 13, 1, 0, 0, 0, 0},   {2026, 1, 0, 0, 0, 0, 0},  {2026, 4, 31, 0, 0, 0, 0},
        {1900, 2, 29, 0, 0, 0, 0},   {2026, 1, 1, 24, 0, 0, 0}, {2026, 1, 1, 0, 60, 0, 0},
        {2026, 1, 1, 0, 0, 60, 0},   {2026, 1, 1, 0, 0, 0, 1440}, {2026, 1, 1, 0, 0, 0, -1440},
    };
    FPDF_DOCUMENT document = SmallDocument();
    const FPDF_DOCUMENTINFO first{nullptr, &good, nullptr, "first"};
    ASSERT_TRUE(FPDF_SetDocumentInfo(document, &first));
    const std::string before = Save(document);
    for (const FPDF_DATETIME& date : badDates) {
        SCOPED_TRACE(testing::Message() << date.year << "-" << date.month << "-" << date.day << " "
                                        << date.hour << ":" << date.minute << ":" << date.second
                                        << " " << date.utcOffsetMinutes);
        const FPDF_DOCUMENTINFO creation{nullptr, &date, nullptr, nullptr};
        const FPDF_DOCUMENTINFO modification{nullptr, &good, &date, nullptr};
        EXPECT_FALSE(FPDF_SetDocumentInfo(document, &creation));
        EXPECT_FALSE(FPDF_SetDocumentInfo(document, &modification));
    }
    for (const char* producer : {"caf\xC3\xA9", "line\nbreak", "\x7F"}) {
        const FPDF_DOCUMENTINFO info{nullptr, nullptr, nullptr, producer};
        EXPECT_FALSE(FPDF_SetDocumentInfo(document, &info)) << producer;
    }
    EXPECT_EQ(Save(document), before);
    FPDF_CloseDocument(document);
}

// Without information, or with it removed again, the file is the one the writer
// makes without the extension: no /Info object, no /Info in the trailer.
TEST(DocumentInfoTest, WithoutItTheFileIsUnchanged)
{
    FPDF_DOCUMENT document = SmallDocument();
    const std::string plain = Save(document);
    EXPECT_EQ(plain.find("/Info"), std::string::npos);
    const FPDF_DATETIME date{2026, 6, 1, 9, 30, 0, 540};
    const FPDF_DOCUMENTINFO info{nullptr, &date, &date, "Quirewick"};
    ASSERT_TRUE(FPDF_SetDocumentInfo(document, &info));
    EXPECT_NE(Save(document), plain);
    const FPDF_DOCUMENTINFO empty{nullptr, nullptr, nullptr, nullptr};
    for (const FPDF_DOCUMENTINFO* none : {&empty, static_cast<const FPDF_DOCUMENTINFO*>(nullptr)}) {
        ASSERT_TRUE(FPDF_SetDocumentInfo(document, &info));
        ASSERT_TRUE(FPDF_SetDocumentInfo(document, none));
        EXPECT_EQ(Save(document), plain);
    }
    FPDF_CloseDocument(document);
}

// zlib data of rows as given, each row its type byte and samples.
Bytes Deflated(const Bytes& rows)
{
    Bytes data(compressBound(uLong(rows.size())));
    uLongf size = uLongf(data.size());
    EXPECT_EQ(compress(data.data(), &size, rows.data(), uLong(rows.size())), Z_OK);
    data.resize(size);
    return data;
}

// The structural check finds what is wrong with lossless images and the document
// information, each fault made in a good file without moving any object.
TEST(PdfStructureCheck, FindsBrokenImagesAndInformation)
{
    const Bitmap bitmap = kForms[6].make();   // 7 x 5, a palette of four
    const FPDF_FLATEFORM form = Classify(bitmap, 5);
    MemoryFile file{Encode(bitmap, form, 5)};
    // The writer does not inflate what it loads: each of these makes a bad file.
    const Bytes rows(5 * (1 + 2), 0);
    Bytes typeFive = rows;
    typeFive[3] = 5;
    Bytes trailing = file.bytes;
    trailing.insert(trailing.end(), {'x', 'y'});
    const Bytes badData[] = {Deflated(typeFive), Deflated(Bytes(rows.begin(), rows.end() - 1)),
                             Deflated(Bytes(rows.size() + 1, 0)), trailing};

    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    ASSERT_TRUE(AddLosslessPage(document, form, AccessTo(file)));
    const FPDF_DATETIME date{2026, 6, 1, 9, 30, 0, 540};
    const std::vector<unsigned short> title = Utf16(u"題名");
    const FPDF_DOCUMENTINFO info{reinterpret_cast<FPDF_WIDESTRING>(title.data()), &date, &date, "Q"};
    ASSERT_TRUE(FPDF_SetDocumentInfo(document, &info));
    const std::string good = Save(document);
    std::string why;
    ASSERT_TRUE(pdf_structure::CheckPdfStructure(good, &why)) << why;

    auto edited = [&good](const std::string& from, const std::string& to) {
        EXPECT_EQ(from.size(), to.size());
        const size_t position = good.find(from);
        EXPECT_NE(position, std::string::npos) << from;
        std::string bad = good;
        return position == std::string::npos ? std::string() : bad.replace(position, from.size(), to);
    };
    std::vector<std::string> bads = {
        edited("/Height 5 ", "/Height 4 "),
        edited("/Colors 1 ", "/Colors 3 "),
        edited("/Columns 7 ", "/Columns 8 "),
        edited("/DeviceRGB 3 <1F77B4", "/DeviceRGB 4 <1F77B4"),
        edited("<1F77B4", "<1F77G4"),
        edited("/BitsPerComponent 2 /Columns", "/BitsPerComponent 4 /Columns"),
        edited("/Title <FEFF984C540D>", "/Title <FEFF984C54>\x20\x20"),
        edited("(D:20260601093000+09'00')", "(D:2026060109300+09'00') "),
        edited("/Producer (Q)", "/Producer  Q "),
        edited("/Info ", "/Infx "),
    };
    for (const Bytes& data : badData) {
        FPDF_DOCUMENT broken = FPDF_CreateNewDocument();
        MemoryFile badFile{data};
        EXPECT_TRUE(AddLosslessPage(broken, form, AccessTo(badFile)));
        bads.push_back(Save(broken));
        FPDF_CloseDocument(broken);
    }
    for (size_t index = 0; index < bads.size(); ++index)
        EXPECT_FALSE(pdf_structure::CheckPdfStructure(bads[index])) << "fault " << index;
    FPDF_CloseDocument(document);
}

}  // namespace
