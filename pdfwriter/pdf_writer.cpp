#include "pdfwriter/pdf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdfwriter/jpeg_reader.h"
#include "pdfwriter/lossless_image.h"

namespace {

// Where a referenced image's data are, and what they were when loaded.
struct ImageReference {
    uint32_t length = 0;
    uint64_t headerHash = 0;
    int (*reopen)(void* source, FPDF_FILEACCESS* access) = nullptr;
    void (*close)(void* param) = nullptr;
    void* source = nullptr;
};

// Loaded image data never change: a reload makes new data, so a page whose content
// was generated keeps drawing what it drew then. Either bytes holds the data or
// reference.reopen says where they are.
struct ImageData {
    std::vector<unsigned char> bytes;
    std::string dictionary;     // the stream dictionary's entries before /Length
    uint32_t headerLength = 0;  // the leading bytes a reference's hash covers
    ImageReference reference;
};
using ImageDataPtr = std::shared_ptr<const ImageData>;

}  // namespace

struct QwPdfPage;

// An item of the outline: its title as written (a UTF-16BE string) and its page; once
// a streamed save has written the page, the page's object number and height instead.
struct QwOutlineItem {
    std::string title;
    const QwPdfPage* page;
    uint64_t writtenPage = 0;
    double writtenHeight = 0;
};

struct QwPdfImageObject {
    ImageDataPtr image;                        // null: the object has no data
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    bool inserted = false;
};

struct QwPdfPage {
    double width = 0;
    double height = 0;
    std::vector<std::unique_ptr<QwPdfImageObject>> objects;
    // As of the last FPDFPage_GenerateContent: the stream and the images it names
    // /Im1, /Im2, ... in this order.
    std::string content;
    std::vector<ImageDataPtr> drawnImages;
};

struct StreamedSave;

struct QwPdfDocument {
    // The pages not written yet: all of them, but in a save under way.
    std::vector<std::unique_ptr<QwPdfPage>> pages;
    std::string info;   // the /Info dictionary's entries; empty: the file has none
    bool rightToLeft = false;
    bool twoPageRight = false;
    std::vector<QwOutlineItem> outline;
    std::unique_ptr<StreamedSave> streamed;   // from the first FPDF_StreamPages on
    ~QwPdfDocument();
};

namespace {

constexpr size_t kWriteBlockSize = 64 * 1024;
// Ten digits is all the cross-reference table has room for.
constexpr uint64_t kMaxOffset = 9999999999ull;

void AppendInteger(std::string& text, uint64_t value)
{
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

// PDF has no exponents, infinities or NaN: the shortest fixed notation that reads
// back as the same double, independent of the C locale ("596", "595.0000000000001").
void AppendNumber(std::string& text, double value)
{
    if (!std::isfinite(value) || value == 0) {
        text += '0';
        return;
    }
    char digits[400];   // fixed notation of the largest or smallest double fits
    const std::to_chars_result result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        text += '0';
        return;
    }
    text.append(digits, result.ptr);
}

// Buffers the output into blocks for WriteBlock and counts the bytes written, so
// each object's offset is known when it starts. After the first failed write it
// writes nothing more.
struct PdfSink {
    FPDF_FILEWRITE* fileWrite;
    std::vector<char> buffer;
    uint64_t offset = 0;
    bool failed = false;
};

void Flush(PdfSink& sink)
{
    if (sink.failed || sink.buffer.empty())
        return;
    if (sink.fileWrite->WriteBlock(sink.fileWrite, sink.buffer.data(),
                                   static_cast<uint32_t>(sink.buffer.size())) == 0)
        sink.failed = true;
    sink.buffer.clear();
}

void Write(PdfSink& sink, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && !sink.failed) {
        const size_t room = kWriteBlockSize - sink.buffer.size();
        const size_t part = size < room ? size : room;
        sink.buffer.insert(sink.buffer.end(), bytes, bytes + part);
        sink.offset += part;
        bytes += part;
        size -= part;
        if (sink.buffer.size() == kWriteBlockSize)
            Flush(sink);
    }
}

void Write(PdfSink& sink, const std::string& text)
{
    Write(sink, text.data(), text.size());
}

// Object numbers: 1 the catalog, 2 the page tree, then per page the page, its
// content stream and its images; then the outline and its items, if any; the
// document information, if any, last.
struct PageNumbers {
    uint64_t page;
    uint64_t content;
    uint64_t firstImage;
};

std::vector<PageNumbers> NumberObjects(const QwPdfDocument& document, uint64_t& objectCount)
{
    std::vector<PageNumbers> numbers;
    numbers.reserve(document.pages.size());
    uint64_t next = 3;
    for (const std::unique_ptr<QwPdfPage>& page : document.pages) {
        numbers.push_back({next, next + 1, next + 2});
        next += 2 + page->drawnImages.size();
    }
    objectCount = next - 1;
    return numbers;
}

// Starts object number, recording where it begins.
void BeginObject(PdfSink& sink, std::vector<uint64_t>& offsets, uint64_t number,
                 std::string& text)
{
    offsets[number] = sink.offset;
    AppendInteger(text, number);
    text += " 0 obj\n";
}

void AppendReference(std::string& text, uint64_t number)
{
    AppendInteger(text, number);
    text += " 0 R";
}

void WriteFileHeader(PdfSink& sink, const QwPdfDocument& document)
{
    // The binary comment tells transfer tools that the file is not text.
    Write(sink, std::string(document.twoPageRight ? "%PDF-1.5" : "%PDF-1.4"));
    Write(sink, std::string("\n%\xE2\xE3\xCF\xD3\n"));
}

// The catalog's entries beyond the page tree, each with a space before it; empty when
// the document has no outline and no preferences.
std::string CatalogEntries(const QwPdfDocument& document, uint64_t outlineNumber)
{
    std::string text;
    if (outlineNumber != 0) {
        text += " /Outlines ";
        AppendReference(text, outlineNumber);
        text += " /PageMode /UseOutlines";
    }
    if (document.twoPageRight)
        text += " /PageLayout /TwoPageRight";
    if (document.rightToLeft)
        text += " /ViewerPreferences << /Direction /R2L >>";
    return text;
}

void WriteCatalogAndTree(PdfSink& sink, std::vector<uint64_t>& offsets,
                         const std::vector<PageNumbers>& numbers, const std::string& entries)
{
    std::string text;
    BeginObject(sink, offsets, 1, text);
    text += "<< /Type /Catalog /Pages 2 0 R" + entries + " >>\nendobj\n";
    Write(sink, text);
    text.clear();
    BeginObject(sink, offsets, 2, text);
    text += "<< /Type /Pages /Kids [";
    for (const PageNumbers& page : numbers) {
        text += ' ';
        AppendReference(text, page.page);
    }
    text += " ] /Count ";
    AppendInteger(text, numbers.size());
    text += " >>\nendobj\n";
    Write(sink, text);
}

void BeginStream(PdfSink& sink, std::vector<uint64_t>& offsets, uint64_t number,
                 const std::string& dictionary, uint64_t size)
{
    std::string text;
    BeginObject(sink, offsets, number, text);
    text += "<< " + dictionary + "/Length ";
    AppendInteger(text, size);
    text += " >>\nstream\n";
    Write(sink, text);
}

void EndStream(PdfSink& sink)
{
    Write(sink, std::string("\nendstream\nendobj\n"));
}

// Writes one stream object: dictionary entries, then the data as they are.
void WriteStream(PdfSink& sink, std::vector<uint64_t>& offsets, uint64_t number,
                 const std::string& dictionary, const void* data, size_t size)
{
    BeginStream(sink, offsets, number, dictionary, size);
    Write(sink, data, size);
    EndStream(sink);
}

// Reads the blocks that hold the header of referenced data into block and checks
// them against the loaded header. Sets read to the bytes now in block when the
// header fitted into it, else to 0 (the copy then starts again from the front).
bool CheckReferencedHeader(const ImageData& image, const FPDF_FILEACCESS& access,
                           std::vector<unsigned char>& block, uint32_t& read)
{
    const uint32_t length = image.reference.length;
    const uint32_t headerLength = image.headerLength;
    uint64_t hash = kJpegHashSeed;
    uint32_t position = 0;
    while (position < headerLength) {
        const uint32_t size = std::min<uint32_t>(kWriteBlockSize, length - position);
        if (access.m_GetBlock(access.m_Param, position, block.data(), size) == 0)
            return false;
        hash = HashJpegBytes(hash, block.data(), std::min(size, headerLength - position));
        position += size;
    }
    read = position <= kWriteBlockSize ? position : 0;
    return hash == image.reference.headerHash;
}

// Copies referenced data from access into the sink block by block, once their
// length and header have been found to be the loaded ones.
bool CopyReferencedData(PdfSink& sink, const ImageData& image, const FPDF_FILEACCESS& access)
{
    const uint32_t length = image.reference.length;
    if (access.m_FileLen != length || access.m_GetBlock == nullptr)
        return false;
    std::vector<unsigned char> block(kWriteBlockSize);
    uint32_t position = 0;
    if (!CheckReferencedHeader(image, access, block, position))
        return false;
    Write(sink, block.data(), position);
    while (position < length && !sink.failed) {
        const uint32_t size = std::min<uint32_t>(kWriteBlockSize, length - position);
        if (access.m_GetBlock(access.m_Param, position, block.data(), size) == 0)
            return false;
        Write(sink, block.data(), size);
        position += size;
    }
    return !sink.failed;
}

// Writes a referenced image's data, opened again for the copy. A failure stops the
// save as a failed write would.
void WriteReferencedData(PdfSink& sink, const ImageData& image)
{
    const ImageReference& reference = image.reference;
    FPDF_FILEACCESS access{};
    if (sink.failed || reference.reopen(reference.source, &access) == 0) {
        sink.failed = true;
        return;
    }
    if (!CopyReferencedData(sink, image, access))
        sink.failed = true;
    if (reference.close)
        reference.close(access.m_Param);
}

void WriteImage(PdfSink& sink, std::vector<uint64_t>& offsets, uint64_t number,
                const ImageData& image)
{
    if (!image.reference.reopen) {
        WriteStream(sink, offsets, number, image.dictionary, image.bytes.data(),
                    image.bytes.size());
        return;
    }
    BeginStream(sink, offsets, number, image.dictionary, image.reference.length);
    WriteReferencedData(sink, image);
    EndStream(sink);
}

// The dictionary entries that every image starts with.
std::string ImageSize(uint64_t width, uint64_t height)
{
    std::string text = "/Type /XObject /Subtype /Image /Width ";
    AppendInteger(text, width);
    text += " /Height ";
    AppendInteger(text, height);
    return text;
}

std::string JpegDictionary(const JpegInfo& info)
{
    std::string text = ImageSize(uint64_t(info.width), uint64_t(info.height));
    switch (info.components) {
    case 1: text += " /ColorSpace /DeviceGray"; break;
    case 3: text += " /ColorSpace /DeviceRGB"; break;
    default: text += " /ColorSpace /DeviceCMYK"; break;
    }
    text += " /BitsPerComponent 8 /Filter /DCTDecode ";
    if (info.components == 4 && info.adobe)
        text += "/Decode [1 0 1 0 1 0 1 0] ";
    return text;
}

void AppendHexByte(std::string& text, unsigned value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    text += kDigits[(value >> 4) & 15];
    text += kDigits[value & 15];
}

std::string FlateColorSpace(const FPDF_FLATEFORM& form)
{
    switch (form.colorSpace) {
    case FPDF_FLATE_GRAY:
        return "/DeviceGray";
    case FPDF_FLATE_RGB:
        return "/DeviceRGB";
    default:
        break;
    }
    std::string text = "[/Indexed /DeviceRGB ";
    AppendInteger(text, uint64_t(form.paletteSize - 1));
    text += " <";
    for (int index = 0; index < 3 * form.paletteSize; ++index)
        AppendHexByte(text, form.palette[index]);
    return text + ">]";
}

std::string FlateDictionary(const FPDF_FLATEFORM& form)
{
    std::string text = ImageSize(form.width, form.height);
    text += " /ColorSpace " + FlateColorSpace(form) + " /BitsPerComponent ";
    AppendInteger(text, uint64_t(form.bitsPerComponent));
    text += " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors ";
    AppendInteger(text, form.colorSpace == FPDF_FLATE_RGB ? 3 : 1);
    text += " /BitsPerComponent ";
    AppendInteger(text, uint64_t(form.bitsPerComponent));
    text += " /Columns ";
    AppendInteger(text, form.width);
    text += " >> ";
    return text;
}

void WritePage(PdfSink& sink, std::vector<uint64_t>& offsets, const QwPdfPage& page,
               const PageNumbers& numbers)
{
    std::string text;
    BeginObject(sink, offsets, numbers.page, text);
    text += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    AppendNumber(text, page.width);
    text += ' ';
    AppendNumber(text, page.height);
    text += "] /Resources << ";
    if (!page.drawnImages.empty()) {
        text += "/XObject <<";
        for (size_t index = 0; index < page.drawnImages.size(); ++index) {
            text += " /Im";
            AppendInteger(text, index + 1);
            text += ' ';
            AppendReference(text, numbers.firstImage + index);
        }
        text += " >> ";
    }
    text += ">> /Contents ";
    AppendReference(text, numbers.content);
    text += " >>\nendobj\n";
    Write(sink, text);

    WriteStream(sink, offsets, numbers.content, "", page.content.data(), page.content.size());
    for (size_t index = 0; index < page.drawnImages.size(); ++index)
        WriteImage(sink, offsets, numbers.firstImage + index, *page.drawnImages[index]);
}

// The outline's dictionary at outlineNumber, then its items one by one after it, each
// opening its page at the top left with the zoom unchanged.
void WriteOutline(PdfSink& sink, std::vector<uint64_t>& offsets, const QwPdfDocument& document,
                  const std::vector<PageNumbers>& numbers, uint64_t outlineNumber)
{
    std::unordered_map<const QwPdfPage*, size_t> pageIndex;
    for (size_t index = 0; index < document.pages.size(); ++index)
        pageIndex.emplace(document.pages[index].get(), index);
    const size_t count = document.outline.size();
    std::string text;
    BeginObject(sink, offsets, outlineNumber, text);
    text += "<< /Type /Outlines /First ";
    AppendReference(text, outlineNumber + 1);
    text += " /Last ";
    AppendReference(text, outlineNumber + count);
    text += " /Count ";
    AppendInteger(text, count);
    text += " >>\nendobj\n";
    Write(sink, text);
    for (size_t index = 0; index < count; ++index) {
        const QwOutlineItem& item = document.outline[index];
        const uint64_t number = outlineNumber + 1 + index;
        text.clear();
        BeginObject(sink, offsets, number, text);
        text += "<< /Title " + item.title + " /Parent ";
        AppendReference(text, outlineNumber);
        if (index > 0) {
            text += " /Prev ";
            AppendReference(text, number - 1);
        }
        if (index + 1 < count) {
            text += " /Next ";
            AppendReference(text, number + 1);
        }
        text += " /Dest [";
        AppendReference(text, item.page ? numbers[pageIndex.find(item.page)->second].page
                                        : item.writtenPage);
        text += " /XYZ 0 ";
        AppendNumber(text, item.page ? item.page->height : item.writtenHeight);
        text += " null] >>\nendobj\n";
        Write(sink, text);
    }
}

void WriteInfo(PdfSink& sink, std::vector<uint64_t>& offsets, uint64_t number,
               const std::string& info)
{
    std::string text;
    BeginObject(sink, offsets, number, text);
    text += "<< " + info + ">>\nendobj\n";
    Write(sink, text);
}

// The cross-reference table, fixed width: 20 bytes per entry. infoNumber 0: no
// document information.
void WriteTrailer(PdfSink& sink, const std::vector<uint64_t>& offsets, uint64_t infoNumber)
{
    const uint64_t xrefOffset = sink.offset;
    std::string text = "xref\n0 ";
    AppendInteger(text, offsets.size());
    text += "\n0000000000 65535 f\r\n";
    Write(sink, text);
    for (size_t number = 1; number < offsets.size(); ++number) {
        char entry[24];
        std::memset(entry, '0', 10);
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, offsets[number]).ptr;
        const size_t length = static_cast<size_t>(end - digits);
        std::memcpy(entry + 10 - length, digits, length);
        std::memcpy(entry + 10, " 00000 n\r\n", 10);
        Write(sink, entry, 20);
    }
    text = "trailer\n<< /Size ";
    AppendInteger(text, offsets.size());
    text += " /Root 1 0 R";
    if (infoNumber != 0) {
        text += " /Info ";
        AppendReference(text, infoNumber);
    }
    text += " >>\nstartxref\n";
    AppendInteger(text, xrefOffset);
    text += "\n%%EOF\n";
    Write(sink, text);
}

// The document information, the cross-reference table and the trailer, after
// objectCount objects; then the last block goes out.
bool EndFile(PdfSink& sink, std::vector<uint64_t>& offsets, const QwPdfDocument& document,
             uint64_t objectCount)
{
    const uint64_t infoNumber = document.info.empty() ? 0 : objectCount + 1;
    offsets.resize(objectCount + (infoNumber != 0 ? 2 : 1), 0);
    if (infoNumber != 0)
        WriteInfo(sink, offsets, infoNumber, document.info);
    if (sink.offset > kMaxOffset)
        return false;
    WriteTrailer(sink, offsets, infoNumber);
    Flush(sink);
    return !sink.failed;
}

bool SaveDocument(const QwPdfDocument& document, FPDF_FILEWRITE* fileWrite)
{
    uint64_t objectCount = 0;
    const std::vector<PageNumbers> numbers = NumberObjects(document, objectCount);
    const uint64_t outlineNumber = document.outline.empty() ? 0 : objectCount + 1;
    if (outlineNumber != 0)
        objectCount += 1 + document.outline.size();
    std::vector<uint64_t> offsets(objectCount + 1, 0);
    PdfSink sink{fileWrite, {}};
    sink.buffer.reserve(kWriteBlockSize);

    WriteFileHeader(sink, document);
    WriteCatalogAndTree(sink, offsets, numbers, CatalogEntries(document, outlineNumber));
    for (size_t index = 0; index < document.pages.size(); ++index)
        WritePage(sink, offsets, *document.pages[index], numbers[index]);
    if (outlineNumber != 0)
        WriteOutline(sink, offsets, document, numbers, outlineNumber);
    return EndFile(sink, offsets, document, objectCount);
}

}  // namespace

// A save under way (FPDF_StreamPages): the pages written are gone from the document;
// their numbers and where each object went stay, for the page tree and the table.
struct StreamedSave {
    PdfSink sink{nullptr, {}};
    std::vector<uint64_t> offsets = std::vector<uint64_t>(3, 0);
    std::vector<PageNumbers> written;
    std::vector<double> writtenHeights;
    uint64_t nextNumber = 3;   // 1 and 2, the catalog and the page tree, go last
    bool ended = false;
};

QwPdfDocument::~QwPdfDocument() = default;

namespace {

// The outline's items that open page take its number and height, as it goes.
void NoteWrittenPage(QwPdfDocument& document, const QwPdfPage& page, uint64_t number)
{
    for (QwOutlineItem& item : document.outline) {
        if (item.page == &page) {
            item.page = nullptr;
            item.writtenPage = number;
            item.writtenHeight = page.height;
        }
    }
}

// Writes the pages not written yet, numbered on from the last, and releases them.
bool WriteNewPages(QwPdfDocument& document)
{
    StreamedSave& save = *document.streamed;
    for (std::unique_ptr<QwPdfPage>& page : document.pages) {
        if (save.sink.failed)
            break;
        const PageNumbers numbers{save.nextNumber, save.nextNumber + 1, save.nextNumber + 2};
        save.nextNumber += 2 + page->drawnImages.size();
        save.offsets.resize(save.nextNumber, 0);
        save.written.push_back(numbers);
        save.writtenHeights.push_back(page->height);
        WritePage(save.sink, save.offsets, *page, numbers);
        NoteWrittenPage(document, *page, numbers.page);
        page.reset();
    }
    document.pages.clear();
    return !save.sink.failed;
}

// The rest of a streamed save: the pages not written yet, the outline, then the
// catalog and the page tree, which name them all, and the end of the file. Once only.
bool EndStreamedSave(QwPdfDocument& document, FPDF_FILEWRITE* fileWrite)
{
    StreamedSave& save = *document.streamed;
    if (save.ended || fileWrite != save.sink.fileWrite)
        return false;
    save.ended = true;
    if (!WriteNewPages(document))
        return false;
    uint64_t objectCount = save.nextNumber - 1;
    const uint64_t outlineNumber = document.outline.empty() ? 0 : objectCount + 1;
    if (outlineNumber != 0) {
        objectCount += 1 + document.outline.size();
        save.offsets.resize(objectCount + 1, 0);
        WriteOutline(save.sink, save.offsets, document, save.written, outlineNumber);
    }
    WriteCatalogAndTree(save.sink, save.offsets, save.written,
                        CatalogEntries(document, outlineNumber));
    return EndFile(save.sink, save.offsets, document, objectCount);
}

// Records where the data of fileAccess are and what their header was.
void SetReference(const FPDF_FILEACCESS& fileAccess, const std::vector<unsigned char>& header,
                  ImageData& image)
{
    ImageReference& reference = image.reference;
    reference.length = fileAccess.m_FileLen;
    reference.headerHash = HashJpegBytes(kJpegHashSeed, header.data(), image.headerLength);
    reference.reopen = fileAccess.m_Reopen;
    reference.close = fileAccess.m_Close;
    reference.source = fileAccess.m_Source;
}

// Copies a JPEG file, or reads its header only and records where it is.
bool LoadJpeg(const FPDF_FILEACCESS& fileAccess, ImageData& image)
{
    JpegInfo info;
    if (fileAccess.m_Reopen == nullptr) {
        if (!ReadJpegFile(fileAccess, image.bytes, info))
            return false;
    } else {
        std::vector<unsigned char> header;
        if (!ReadJpegHeader(fileAccess, header, info))
            return false;
        image.headerLength = info.headerLength;
        SetReference(fileAccess, header, image);
    }
    image.dictionary = JpegDictionary(info);
    return true;
}

// Appends the data of fileAccess from bytes.size() up to end to bytes, in blocks of
// at most 64 KiB.
bool ReadBlocks(const FPDF_FILEACCESS& fileAccess, uint32_t end, std::vector<unsigned char>& bytes)
{
    uint32_t position = static_cast<uint32_t>(bytes.size());
    bytes.resize(end);
    while (position < end) {
        const uint32_t size = std::min<uint32_t>(kWriteBlockSize, end - position);
        if (fileAccess.m_GetBlock(fileAccess.m_Param, position, bytes.data() + position, size) == 0)
            return false;
        position += size;
    }
    return true;
}

// A zlib header (RFC 1950) for deflate without a preset dictionary.
bool IsZlibHeader(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 2 && (bytes[0] & 0x0F) == 8 && (bytes[0] >> 4) <= 7 &&
           (bytes[1] & 0x20) == 0 && ((unsigned(bytes[0]) << 8) | bytes[1]) % 31 == 0;
}

// Copies lossless data, or reads their first block only and records where they are.
bool LoadFlate(const FPDF_FILEACCESS& fileAccess, const FPDF_FLATEFORM& form, ImageData& image)
{
    if (FlateRowBytes(form) == 0 || fileAccess.m_GetBlock == nullptr)
        return false;
    // The smallest zlib stream has 8 bytes.
    const uint32_t length = fileAccess.m_FileLen;
    image.headerLength = std::min<uint32_t>(length, kWriteBlockSize);
    if (length < 8 || !ReadBlocks(fileAccess, image.headerLength, image.bytes) ||
        !IsZlibHeader(image.bytes))
        return false;
    if (fileAccess.m_Reopen == nullptr) {
        if (!ReadBlocks(fileAccess, length, image.bytes))
            return false;
    } else {
        SetReference(fileAccess, image.bytes, image);
        std::vector<unsigned char>().swap(image.bytes);
    }
    image.dictionary = FlateDictionary(form);
    return true;
}

// Text as a UTF-16BE string with its byte order mark, in hex: any character, and
// nothing to escape. An unpaired surrogate becomes U+FFFD.
void AppendTextString(std::string& text, FPDF_WIDESTRING value)
{
    text += "<FEFF";
    for (size_t index = 0; value[index] != 0; ++index) {
        unsigned unit = value[index];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        const unsigned next = high ? value[index + 1] : 0;
        if (high && next >= 0xDC00 && next <= 0xDFFF) {
            AppendHexByte(text, unit >> 8);
            AppendHexByte(text, unit);
            unit = next;
            ++index;
        } else if (high || low) {
            unit = 0xFFFD;
        }
        AppendHexByte(text, unit >> 8);
        AppendHexByte(text, unit);
    }
    text += '>';
}

// Printable ASCII as a literal string; false for any other character.
bool AppendAsciiString(std::string& text, const char* value)
{
    text += '(';
    for (const char* character = value; *character != 0; ++character) {
        if (*character < 0x20 || *character > 0x7E)
            return false;
        if (*character == '(' || *character == ')' || *character == '\\')
            text += '\\';
        text += *character;
    }
    text += ')';
    return true;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidDate(const FPDF_DATETIME& date)
{
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 0 || date.year > 9999 || date.month < 1 || date.month > 12)
        return false;
    const int days = date.month == 2 && !IsLeapYear(date.year) ? 28 : kDays[date.month - 1];
    return date.day >= 1 && date.day <= days && date.hour >= 0 && date.hour <= 23 &&
           date.minute >= 0 && date.minute <= 59 && date.second >= 0 && date.second <= 59 &&
           date.utcOffsetMinutes > -24 * 60 && date.utcOffsetMinutes < 24 * 60;
}

void AppendDigits(std::string& text, int value, int digits)
{
    char buffer[4];
    for (int index = digits - 1; index >= 0; --index) {
        buffer[index] = char('0' + value % 10);
        value /= 10;
    }
    text.append(buffer, size_t(digits));
}

// (D:YYYYMMDDHHmmSS+HH'mm'); the offset is negative west of UTC.
void AppendDate(std::string& text, const FPDF_DATETIME& date)
{
    text += "(D:";
    AppendDigits(text, date.year, 4);
    for (int part : {date.month, date.day, date.hour, date.minute, date.second})
        AppendDigits(text, part, 2);
    const int offset = date.utcOffsetMinutes;
    text += offset < 0 ? '-' : '+';
    AppendDigits(text, std::abs(offset) / 60, 2);
    text += '\'';
    AppendDigits(text, std::abs(offset) % 60, 2);
    text += "')";
}

// The /Info entries for info, or false when one of its values cannot be written.
bool InfoEntries(const FPDF_DOCUMENTINFO& info, std::string& entries)
{
    if (info.title != nullptr) {
        entries += "/Title ";
        AppendTextString(entries, info.title);
        entries += ' ';
    }
    const struct { const char* key; const FPDF_DATETIME* date; } dates[] = {
        {"/CreationDate ", info.creationDate}, {"/ModDate ", info.modDate}};
    for (const auto& date : dates) {
        if (date.date == nullptr)
            continue;
        if (!IsValidDate(*date.date))
            return false;
        entries += date.key;
        AppendDate(entries, *date.date);
        entries += ' ';
    }
    if (info.producer != nullptr) {
        entries += "/Producer ";
        if (!AppendAsciiString(entries, info.producer))
            return false;
        entries += ' ';
    }
    return true;
}

}  // namespace

void FPDF_InitLibrary(void)
{
    // Nothing global to set up: every document carries all its state.
}

void FPDF_DestroyLibrary(void)
{
}

FPDF_DOCUMENT FPDF_CreateNewDocument(void)
{
    return new (std::nothrow) QwPdfDocument;
}

void FPDF_CloseDocument(FPDF_DOCUMENT document)
{
    delete document;
}

FPDF_PAGE FPDFPage_New(FPDF_DOCUMENT document, int pageIndex, double width, double height)
{
    if (document == nullptr)
        return nullptr;
    try {
        auto page = std::make_unique<QwPdfPage>();
        page->width = width;
        page->height = height;
        // Pages already streamed are in the file: a new page can only follow them.
        const size_t streamed = document->streamed ? document->streamed->written.size() : 0;
        const size_t wanted = pageIndex < 0 ? 0 : static_cast<size_t>(pageIndex);
        const size_t index =
            wanted < streamed ? 0 : std::min(wanted - streamed, document->pages.size());
        return document->pages.insert(document->pages.begin() + index, std::move(page))->get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FPDF_ClosePage(FPDF_PAGE)
{
    // The page lives on in its document, which releases it in FPDF_CloseDocument.
}

FPDF_PAGEOBJECT FPDFPageObj_NewImageObj(FPDF_DOCUMENT document)
{
    if (document == nullptr)
        return nullptr;
    return new (std::nothrow) QwPdfImageObject;
}

FPDF_BOOL FPDFImageObj_LoadJpegFileInline(FPDF_PAGE*, int, FPDF_PAGEOBJECT imageObject,
                                          FPDF_FILEACCESS* fileAccess)
{
    if (imageObject == nullptr)
        return false;
    imageObject->image.reset();
    if (fileAccess == nullptr)
        return false;
    try {
        auto image = std::make_shared<ImageData>();
        if (!LoadJpeg(*fileAccess, *image))
            return false;
        imageObject->image = std::move(image);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

FPDF_BOOL FPDFImageObj_LoadFlateFileInline(FPDF_PAGEOBJECT imageObject,
                                           const FPDF_FLATEFORM* form,
                                           FPDF_FILEACCESS* fileAccess)
{
    if (imageObject == nullptr)
        return false;
    imageObject->image.reset();
    if (form == nullptr || fileAccess == nullptr)
        return false;
    try {
        auto image = std::make_shared<ImageData>();
        if (!LoadFlate(*fileAccess, *form, *image))
            return false;
        imageObject->image = std::move(image);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void FPDFPageObj_Transform(FPDF_PAGEOBJECT pageObject, double a, double b, double c,
                           double d, double e, double f)
{
    if (pageObject == nullptr)
        return;
    // The existing matrix applies first, then (a b c d e f).
    const double* m = pageObject->matrix;
    const double product[6] = {m[0] * a + m[1] * c,     m[0] * b + m[1] * d,
                               m[2] * a + m[3] * c,     m[2] * b + m[3] * d,
                               m[4] * a + m[5] * c + e, m[4] * b + m[5] * d + f};
    std::memcpy(pageObject->matrix, product, sizeof product);
}

void FPDFPage_InsertObject(FPDF_PAGE page, FPDF_PAGEOBJECT pageObject)
{
    // An object already in a page has its owner; taking it twice would free it twice.
    if (page == nullptr || pageObject == nullptr || pageObject->inserted)
        return;
    pageObject->inserted = true;
    std::unique_ptr<QwPdfImageObject> owned(pageObject);
    try {
        page->objects.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
        // The page took ownership, so without room it releases the object.
    }
}

FPDF_BOOL FPDFPage_GenerateContent(FPDF_PAGE page)
{
    if (page == nullptr)
        return false;
    try {
        std::string content;
        std::vector<ImageDataPtr> drawn;
        for (const std::unique_ptr<QwPdfImageObject>& object : page->objects) {
            if (!object->image)
                continue;
            drawn.push_back(object->image);
            content += "q";
            for (double value : object->matrix) {
                content += ' ';
                AppendNumber(content, value);
            }
            content += " cm /Im";
            AppendInteger(content, drawn.size());
            content += " Do Q\n";
        }
        page->content.swap(content);
        page->drawnImages.swap(drawn);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

FPDF_BOOL FPDF_SetDocumentInfo(FPDF_DOCUMENT document, const FPDF_DOCUMENTINFO* info)
{
    if (document == nullptr)
        return false;
    try {
        std::string entries;
        if (info != nullptr && !InfoEntries(*info, entries))
            return false;
        document->info.swap(entries);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

FPDF_BOOL FPDF_SetViewerPreferences(FPDF_DOCUMENT document,
                                    const FPDF_VIEWERPREFERENCES* preferences)
{
    // A streamed save has written the file's header, which names the version.
    if (document == nullptr || document->streamed)
        return false;
    document->rightToLeft = preferences != nullptr && preferences->rightToLeft != 0;
    document->twoPageRight = preferences != nullptr && preferences->twoPageRight != 0;
    return true;
}

FPDF_BOOL FPDF_AppendOutlineItem(FPDF_DOCUMENT document, FPDF_WIDESTRING title, int pageIndex)
{
    const StreamedSave* save = document ? document->streamed.get() : nullptr;
    const size_t streamed = save ? save->written.size() : 0;
    if (document == nullptr || title == nullptr || pageIndex < 0 || (save && save->ended) ||
        static_cast<size_t>(pageIndex) >= streamed + document->pages.size())
        return false;
    try {
        std::string text;
        AppendTextString(text, title);
        const size_t index = static_cast<size_t>(pageIndex);
        if (index < streamed)
            document->outline.push_back({std::move(text), nullptr, save->written[index].page,
                                         save->writtenHeights[index]});
        else
            document->outline.push_back({std::move(text), document->pages[index - streamed].get()});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

FPDF_BOOL FPDF_SaveAsCopy(FPDF_DOCUMENT document, FPDF_FILEWRITE* fileWrite, uint32_t)
{
    if (document == nullptr || fileWrite == nullptr || fileWrite->WriteBlock == nullptr)
        return false;
    try {
        if (document->streamed)
            return EndStreamedSave(*document, fileWrite);
        return SaveDocument(*document, fileWrite);
    } catch (const std::bad_alloc&) {
        if (document->streamed)
            document->streamed->sink.failed = true;
        return false;
    }
}

FPDF_BOOL FPDF_StreamPages(FPDF_DOCUMENT document, FPDF_FILEWRITE* fileWrite)
{
    if (document == nullptr || fileWrite == nullptr || fileWrite->WriteBlock == nullptr)
        return false;
    try {
        if (!document->streamed) {
            document->streamed = std::make_unique<StreamedSave>();
            document->streamed->sink.fileWrite = fileWrite;
            document->streamed->sink.buffer.reserve(kWriteBlockSize);
            WriteFileHeader(document->streamed->sink, *document);
        }
        StreamedSave& save = *document->streamed;
        if (save.ended || fileWrite != save.sink.fileWrite)
            return false;
        return WriteNewPages(*document);
    } catch (const std::bad_alloc&) {
        if (document->streamed)
            document->streamed->sink.failed = true;
        return false;
    }
}
