// libFuzzer harness: arbitrary bytes as the JPEG file of an image object, loaded
// either by copy or by reference (then read again at the save, possibly changed in
// between), the page generated and the document saved. Aborts when the loader asks
// for bytes outside the file, when a save succeeds although the data's length
// changed, or when a saved PDF fails the structural check; ASan and UBSan catch the
// rest. The last input byte chooses the way: bit 0 by reference, bits 1-2 the change
// before the save (none, one byte more, one byte less, the first byte flipped).
// Build and run: bash scripts/fuzz.sh [SECONDS]
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/pdf_structure_check.h"
#include "pdfwriter/pdf_writer.h"

namespace {

struct FuzzFile {
    std::vector<uint8_t> bytes;
    bool open = false;
};

int GetBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    const FuzzFile& file = *static_cast<const FuzzFile*>(param);
    if (size == 0 || uint64_t(position) + size > file.bytes.size())
        std::abort();
    std::memcpy(buffer, file.bytes.data() + position, size);
    return 1;
}

// The data as they are at the save.
int Reopen(void* source, FPDF_FILEACCESS* access)
{
    FuzzFile& file = *static_cast<FuzzFile*>(source);
    if (file.open)
        std::abort();   // every reopen is closed before the next
    file.open = true;
    access->m_FileLen = static_cast<uint32_t>(file.bytes.size());
    access->m_GetBlock = GetBlock;
    access->m_Param = &file;
    return 1;
}

void Close(void* param)
{
    static_cast<FuzzFile*>(param)->open = false;
}

void ChangeBeforeSave(FuzzFile& file, unsigned change)
{
    switch (change) {
    case 1: file.bytes.push_back(0); break;
    case 2: if (!file.bytes.empty()) file.bytes.pop_back(); break;
    case 3: if (!file.bytes.empty()) file.bytes[0] ^= 0x01; break;
    default: break;
    }
}

// The saved file in memory; base comes first, so the callback finds the record.
struct Sink {
    FPDF_FILEWRITE base;
    std::string bytes;
};

int WriteBlock(FPDF_FILEWRITE* self, const void* data, uint32_t size)
{
    reinterpret_cast<Sink*>(self)->bytes.append(static_cast<const char*>(data), size);
    return size > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned mode = data[size - 1];
    const bool byReference = mode & 1;
    const unsigned change = byReference ? (mode >> 1) & 3 : 0;
    FuzzFile file{std::vector<uint8_t>(data, data + size - 1)};
    FPDF_FILEACCESS access{static_cast<uint32_t>(file.bytes.size()), GetBlock, &file};
    if (byReference) {
        access.m_Reopen = Reopen;
        access.m_Close = Close;
        access.m_Source = &file;
    }
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    FPDF_PAGE page = FPDFPage_New(document, 0, 100, 100);
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    const bool loaded = FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access);
    FPDFPageObj_Transform(object, 100, 0, 0, 100, 0, 0);
    FPDFPage_InsertObject(page, object);
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    ChangeBeforeSave(file, change);

    Sink sink{{1, WriteBlock}, {}};
    const bool saved = FPDF_SaveAsCopy(document, &sink.base, 0);
    FPDF_CloseDocument(document);
    if (file.open)
        std::abort();
    // A changed length can never be saved; a changed first byte is part of the header.
    if (saved && loaded && change != 0)
        std::abort();
    if (saved && !pdf_structure::CheckPdfStructure(sink.bytes))
        std::abort();
    if (!saved && (!loaded || change == 0))
        std::abort();   // nothing else makes a save into memory fail
    return 0;
}
