// libFuzzer harness: arbitrary bytes as the JPEG file of an image object, then the
// page generated and the document saved. Aborts when the loader asks for bytes
// outside the file; ASan and UBSan catch the rest. Build and run:
//   cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ && cmake --build build-fuzz
//   build-fuzz/jpeg_load_fuzz -max_len=4096 tests/pdfwriter/fixtures
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pdfwriter/pdf_writer.h"

namespace {

struct FuzzFile {
    const uint8_t* data;
    size_t size;
};

int GetBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    const FuzzFile& file = *static_cast<const FuzzFile*>(param);
    if (size == 0 || uint64_t(position) + size > file.size)
        std::abort();
    std::memcpy(buffer, file.data + position, size);
    return 1;
}

int WriteBlock(FPDF_FILEWRITE*, const void*, uint32_t size)
{
    return size > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file{data, size};
    FPDF_FILEACCESS access{static_cast<uint32_t>(size), GetBlock, &file};
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    FPDF_PAGE page = FPDFPage_New(document, 0, 100, 100);
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access);
    FPDFPageObj_Transform(object, 100, 0, 0, 100, 0, 0);
    FPDFPage_InsertObject(page, object);
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    FPDF_FILEWRITE fileWrite{1, WriteBlock};
    FPDF_SaveAsCopy(document, &fileWrite, 0);
    FPDF_CloseDocument(document);
    return 0;
}
