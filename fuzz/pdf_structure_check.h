#pragma once
// The writer's own structural check of a saved PDF, as a reader finds its way in:
// startxref to the table, every entry to "N 0 obj", every stream's /Length to its
// "endstream", the trailer's /Size to the table's count. Portable, std only.
#include <cstdint>
#include <string>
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

// The object at offset: "number 0 obj\n", a dictionary, for a stream /Length bytes
// between "stream\n" and "\nendstream", then "endobj\n". Sets end past it.
inline bool CheckObject(const std::string& pdf, uint64_t offset, uint64_t number, size_t& end)
{
    const std::string head = std::to_string(number) + " 0 obj\n";
    if (offset >= pdf.size() || !StartsWith(pdf, offset, head))
        return false;
    const size_t body = offset + head.size();
    const size_t close = pdf.find("endobj\n", body);
    const size_t stream = pdf.find(">>\nstream\n", body);
    if (stream == std::string::npos || stream > close) {
        end = close == std::string::npos ? 0 : close + 7;
        return close != std::string::npos;
    }
    const size_t lengthKey = pdf.rfind("/Length ", stream);
    if (lengthKey == std::string::npos || lengthKey < body)
        return false;
    size_t position = lengthKey + 8;
    uint64_t length = 0;
    if (!ReadNumber(pdf, position, length))
        return false;
    const size_t data = stream + 10;
    if (length > pdf.size() - data || !StartsWith(pdf, data + length, "\nendstream\nendobj\n"))
        return false;
    end = data + size_t(length) + 18;
    return true;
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
    size_t previousEnd = 0;
    for (uint64_t number = 1; number < count; ++number) {
        const size_t entry = position + size_t(number) * 20;
        size_t digits = entry;
        uint64_t offset = 0;
        if (!ReadNumber(pdf, digits, offset) || digits != entry + 10 ||
            !StartsWith(pdf, digits, " 00000 n\r\n"))
            return fault("bad xref entry");
        size_t end = 0;
        if (offset < previousEnd || !CheckObject(pdf, offset, number, end))
            return fault("object not where the table says, or cut");
        previousEnd = end;
    }
    if (previousEnd > xref)
        return fault("objects overlap the table");
    const std::string trailer = "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R >>\n";
    if (!StartsWith(pdf, position + size_t(count) * 20, trailer))
        return fault("trailer does not match the table");
    return true;
}

}  // namespace pdf_structure
