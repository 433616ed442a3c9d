#pragma once
// The writer's own structural check of a saved PDF, as a reader finds its way in:
// startxref to the table, every entry to "N 0 obj" (the objects in any order, none
// overlapping another or the table), every stream's /Length to its "endstream", the
// trailer's /Size to the table's count and its /Info to an object.
// Past the structure, it checks the writer's own dictionaries: every lossless image
// inflates to exactly its rows, each with a PNG filter type, in a colour space its
// parameters agree with, and the document information holds only well-formed
// values. Portable: std and zlib.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pdf_structure {

inline bool ReadNumber(const std::string& pdf, size_t& position, uint64_t& value)
{
    const size_t start = position;
    value = 0;
    while (position < pdf.size() && pdf[position] >= '0' && pdf[position] <= '9' &&
           position - start < 19)
        value = value * 10 + uint64_t(pdf[position++] - '0');
    return position > start;
}

inline bool StartsWith(const std::string& pdf, size_t position, const std::string& text)
{
    return position <= pdf.size() && pdf.compare(position, text.size(), text) == 0;
}

// The number that follows key (with its space) in dictionary, or false.
inline bool ReadEntry(const std::string& dictionary, const std::string& key, uint64_t& value,
                      size_t from = 0)
{
    size_t position = dictionary.find(key + " ", from);
    return position != std::string::npos &&
           ReadNumber(dictionary, position += key.size() + 1, value);
}

inline bool IsHexDigits(const std::string& text)
{
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// A lossless image's size and samples, as its dictionary gives them.
struct FlateImage {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bits = 0;
    uint64_t colours = 1;
};

// The components a pixel of the image's colour space has; false when the colour space
// does not take the image's bits, or an indexed one's palette is not as long as it says.
inline bool ReadColorSpace(const std::string& dictionary, const FlateImage& image,
                           uint64_t& colours)
{
    if (dictionary.find("/ColorSpace /DeviceGray ") != std::string::npos) {
        colours = 1;
        return image.bits == 1 || image.bits == 2 || image.bits == 4 || image.bits == 8;
    }
    if (dictionary.find("/ColorSpace /DeviceRGB ") != std::string::npos) {
        colours = 3;
        return image.bits == 8;
    }
    const std::string indexed = "/ColorSpace [/Indexed /DeviceRGB ";
    size_t position = dictionary.find(indexed);
    uint64_t highest = 0;
    if (position == std::string::npos || !ReadNumber(dictionary, position += indexed.size(), highest) ||
        !StartsWith(dictionary, position, " <"))
        return false;
    const size_t palette = position + 2;
    const size_t close = dictionary.find(">]", palette);
    colours = 1;
    return (image.bits == 1 || image.bits == 2 || image.bits == 4 || image.bits == 8) &&
           highest < (uint64_t(1) << image.bits) && close != std::string::npos &&
           close - palette == (highest + 1) * 6 &&
           IsHexDigits(dictionary.substr(palette, close - palette));
}

// A lossless image's parameters: the image's and the predictor's agree.
inline bool ReadFlateImage(const std::string& dictionary, FlateImage& image)
{
    const size_t parms = dictionary.find("/DecodeParms << /Predictor 15 ");
    uint64_t colours = 0, bits = 0, columns = 0, imageColours = 0;
    if (!ReadEntry(dictionary, "/Width", image.width) ||
        !ReadEntry(dictionary, "/Height", image.height) ||
        !ReadEntry(dictionary, "/BitsPerComponent", image.bits) || parms == std::string::npos ||
        !ReadEntry(dictionary, "/Colors", colours, parms) ||
        !ReadEntry(dictionary, "/BitsPerComponent", bits, parms) ||
        !ReadEntry(dictionary, "/Columns", columns, parms) ||
        !ReadColorSpace(dictionary, image, imageColours))
        return false;
    image.colours = colours;
    return image.width > 0 && image.height > 0 && colours == imageColours &&
           bits == image.bits && columns == image.width;
}

// Inflates data: exactly height rows of a filter type byte (0 to 4) and the row's
// samples, and nothing after the zlib stream.
inline bool CheckFlateData(const char* data, size_t size, const FlateImage& image)
{
    const uint64_t rowBytes = (image.width * image.colours * image.bits + 7) / 8 + 1;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    unsigned char buffer[16384];
    uint64_t inflated = 0;
    bool typesGood = true;
    int result = Z_OK;
    const uint64_t expected = image.height * rowBytes;
    while (result == Z_OK && typesGood && inflated <= expected) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof buffer - stream.avail_out;
        // The type byte of each row that starts in this piece.
        uint64_t row = (inflated + rowBytes - 1) / rowBytes;
        for (; row * rowBytes < inflated + produced && typesGood; ++row)
            typesGood = buffer[row * rowBytes - inflated] <= 4;
        inflated += produced;
        if (result == Z_BUF_ERROR || (result == Z_OK && produced == 0))
            result = Z_DATA_ERROR;   // cut short: no progress without more input
    }
    const bool ended = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return typesGood && ended && inflated == expected;
}

// A literal string of printable ASCII, escapes of (, ) and \ only, from position.
inline bool CheckAsciiString(const std::string& text, size_t& position)
{
    if (!StartsWith(text, position, "("))
        return false;
    for (++position; position < text.size(); ++position) {
        const char character = text[position];
        if (character == ')')
            return ++position, true;
        if (character < 0x20 || character > 0x7E || character == '(')
            return false;
        if (character == '\\' && (++position >= text.size() ||
                                   std::string("()\\").find(text[position]) == std::string::npos))
            return false;
    }
    return false;
}

// (D:YYYYMMDDHHmmSS+HH'mm'), the sign + or -, from position.
inline bool CheckDate(const std::string& text, size_t& position)
{
    const std::string shape = "(D:dddddddddddddd+dd'dd')";
    if (text.size() - position < shape.size())
        return false;
    for (size_t index = 0; index < shape.size(); ++index) {
        const char character = text[position + index];
        const bool good = shape[index] == 'd' ? character >= '0' && character <= '9'
                          : shape[index] == '+' ? character == '+' || character == '-'
                                                : character == shape[index];
        if (!good)
            return false;
    }
    position += shape.size();
    return true;
}

// <FEFF...>: UTF-16BE with its byte order mark, whole code units, from position.
inline bool CheckTextString(const std::string& text, size_t& position)
{
    const size_t close = text.find('>', position);
    if (!StartsWith(text, position, "<FEFF") || close == std::string::npos)
        return false;
    const std::string digits = text.substr(position + 1, close - position - 1);
    position = close + 1;
    return digits.size() % 4 == 0 && IsHexDigits(digits);
}

// The information dictionary: each of /Title, /CreationDate, /ModDate and /Producer
// at most once, in this order, each with a value of its kind, and nothing else.
inline bool CheckInfo(const std::string& body)
{
    if (!StartsWith(body, 0, "<< "))
        return false;
    size_t position = 3;
    const struct { const char* key; bool (*check)(const std::string&, size_t&); } entries[] = {
        {"/Title ", CheckTextString}, {"/CreationDate ", CheckDate}, {"/ModDate ", CheckDate},
        {"/Producer ", CheckAsciiString}};
    for (const auto& entry : entries) {
        if (!StartsWith(body, position, entry.key))
            continue;
        position += std::string(entry.key).size();
        if (!entry.check(body, position) || !StartsWith(body, position, " "))
            return false;
        ++position;
    }
    return position > 3 && body.compare(position, std::string::npos, ">>\n") == 0;
}

// The object at offset: "number 0 obj\n", a dictionary, for a stream /Length bytes
// between "stream\n" and "\nendstream", then "endobj\n"; a lossless image's data
// as its dictionary says. Sets end past it, and body to what lies between "obj\n"
// and "endobj" for an object that is no stream.
inline bool CheckObject(const std::string& pdf, uint64_t offset, uint64_t number, size_t& end,
                        std::string& body)
{
    body.clear();
    const std::string head = std::to_string(number) + " 0 obj\n";
    if (offset >= pdf.size() || !StartsWith(pdf, offset, head))
        return false;
    const size_t start = offset + head.size();
    const size_t close = pdf.find("endobj\n", start);
    const size_t stream = pdf.find(">>\nstream\n", start);
    if (stream == std::string::npos || stream > close) {
        end = close == std::string::npos ? 0 : close + 7;
        if (close != std::string::npos)
            body = pdf.substr(start, close - start);
        return close != std::string::npos;
    }
    const size_t lengthKey = pdf.rfind("/Length ", stream);
    if (lengthKey == std::string::npos || lengthKey < start)
        return false;
    size_t position = lengthKey + 8;
    uint64_t length = 0;
    if (!ReadNumber(pdf, position, length))
        return false;
    const size_t data = stream + 10;
    if (length > pdf.size() - data || !StartsWith(pdf, data + length, "\nendstream\nendobj\n"))
        return false;
    end = data + size_t(length) + 18;
    const std::string dictionary = pdf.substr(start, stream - start);
    if (dictionary.find("/Filter /FlateDecode ") == std::string::npos)
        return true;
    FlateImage image;
    return dictionary.find("/Subtype /Image ") != std::string::npos &&
           ReadFlateImage(dictionary, image) &&
           CheckFlateData(pdf.data() + data, size_t(length), image);
}

// True when pdf is structurally whole; why, if given, names the first fault.
inline bool CheckPdfStructure(const std::string& pdf, std::string* why = nullptr)
{
    auto fault = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    if (!StartsWith(pdf, 0, "%PDF-1."))
        return fault("no PDF header");
    const size_t startxref = pdf.rfind("startxref\n");
    if (startxref == std::string::npos)
        return fault("no startxref");
    size_t position = startxref + 10;
    uint64_t xref = 0;
    if (!ReadNumber(pdf, position, xref) || pdf.compare(position, std::string::npos, "\n%%EOF\n") != 0)
        return fault("bad startxref");
    position = size_t(xref);
    uint64_t count = 0;
    if (xref >= pdf.size() || !StartsWith(pdf, position, "xref\n0 ") ||
        !ReadNumber(pdf, position += 7, count) || !StartsWith(pdf, position, "\n"))
        return fault("bad xref header");
    position += 1;
    if (count == 0 || count > (pdf.size() - position) / 20 ||
        !StartsWith(pdf, position, "0000000000 65535 f\r\n"))
        return fault("bad xref size or free head");
    // Where each object lies: objects may come in any order, but never overlap.
    std::vector<std::pair<size_t, size_t>> spans;
    std::string body;
    for (uint64_t number = 1; number < count; ++number) {
        const size_t entry = position + size_t(number) * 20;
        size_t digits = entry;
        uint64_t offset = 0;
        if (!ReadNumber(pdf, digits, offset) || digits != entry + 10 ||
            !StartsWith(pdf, digits, " 00000 n\r\n"))
            return fault("bad xref entry");
        size_t end = 0;
        if (!CheckObject(pdf, offset, number, end, body))
            return fault("object not where the table says, cut, or an image's data not as "
                         "its dictionary says");
        spans.emplace_back(size_t(offset), end);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t index = 1; index < spans.size(); ++index) {
        if (spans[index].first < spans[index - 1].second)
            return fault("objects overlap");
    }
    if (!spans.empty() && spans.back().second > xref)
        return fault("objects overlap the table");
    const std::string trailer = "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R";
    size_t after = position + size_t(count) * 20 + trailer.size();
    if (!StartsWith(pdf, after - trailer.size(), trailer))
        return fault("trailer does not match the table");
    if (StartsWith(pdf, after, " /Info ")) {
        // The writer puts the information last, into the body the loop ended with.
        uint64_t info = 0;
        after += 7;
        if (!ReadNumber(pdf, after, info) || info != count - 1 || !StartsWith(pdf, after, " 0 R") ||
            !CheckInfo(body))
            return fault("trailer's /Info is no information dictionary");
        after += 4;
    }
    if (!StartsWith(pdf, after, " >>\n"))
        return fault("trailer does not end where expected");
    return true;
}

}  // namespace pdf_structure
