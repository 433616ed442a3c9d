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

#include "fuzz/fuzz_saved_file.h"
#include "fuzz/pdf_structure_check.h"
#include "pdfwriter/pdf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned mode = data[size - 1];
    const bool byReference = mode & 1;
    const unsigned change = byReference ? (mode >> 1) & 3 : 0;
    SavedFuzzFile file{std::vector<unsigned char>(data, data + size - 1)};
    FPDF_FILEACCESS access = SavedFuzzFileAccess(file, byReference);
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    FPDF_PAGE page = FPDFPage_New(document, 0, 100, 100);
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    const bool loaded = FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access);
    FPDFPageObj_Transform(object, 100, 0, 0, 100, 0, 0);
    FPDFPage_InsertObject(page, object);
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    ChangeBeforeSave(file, change);

    FuzzSink sink{{1, WriteToFuzzSink}, {}};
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
