#pragma once
// Quirewick's own small PDF writer, offering the twelve document operations the
// program builds its PDFs with. Portable C++17: no platform headers.
//
// A document lives in memory from FPDF_CreateNewDocument to FPDF_CloseDocument;
// FPDF_SaveAsCopy streams it out through a caller-supplied write callback.
#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

typedef int FPDF_BOOL;
typedef struct QwPdfDocument* FPDF_DOCUMENT;
typedef struct QwPdfPage* FPDF_PAGE;
typedef struct QwPdfImageObject* FPDF_PAGEOBJECT;

// Random access to a file of m_FileLen bytes. m_GetBlock copies size bytes from
// position into buffer and answers non-zero, or answers 0 on a read error.
typedef struct FPDF_FILEACCESS {
    uint32_t m_FileLen;
    int (*m_GetBlock)(void* param, uint32_t position, unsigned char* buffer, uint32_t size);
    void* m_Param;
} FPDF_FILEACCESS;

// Sink for a saved document. WriteBlock answers non-zero when it wrote all size bytes.
typedef struct FPDF_FILEWRITE {
    int version;
    int (*WriteBlock)(struct FPDF_FILEWRITE* self, const void* data, uint32_t size);
} FPDF_FILEWRITE;

void FPDF_InitLibrary(void);
void FPDF_DestroyLibrary(void);

// A new document without pages; null only when memory runs out.
FPDF_DOCUMENT FPDF_CreateNewDocument(void);
// Releases the document with every page and object in it.
void FPDF_CloseDocument(FPDF_DOCUMENT document);

// A new page of width x height points, inserted at pageIndex (clamped to the page
// count). The handle stays valid until FPDF_ClosePage; the page stays in the document.
FPDF_PAGE FPDFPage_New(FPDF_DOCUMENT document, int pageIndex, double width, double height);
void FPDF_ClosePage(FPDF_PAGE page);

// A new image object without data, owned by the caller until FPDFPage_InsertObject.
FPDF_PAGEOBJECT FPDFPageObj_NewImageObj(FPDF_DOCUMENT document);

// Copies the JPEG data read through fileAccess into the image object. True only for
// 8-bit baseline, extended or progressive JPEG with 1, 3 or 4 components; otherwise
// the object keeps no data. pages and pageCount are accepted for compatibility.
FPDF_BOOL FPDFImageObj_LoadJpegFileInline(FPDF_PAGE* pages, int pageCount,
                                          FPDF_PAGEOBJECT imageObject,
                                          FPDF_FILEACCESS* fileAccess);

// Multiplies the object's matrix by (a b c d e f); an image's unit square is mapped
// onto the page by its matrix.
void FPDFPageObj_Transform(FPDF_PAGEOBJECT pageObject, double a, double b, double c,
                           double d, double e, double f);

// The page takes ownership of the object.
void FPDFPage_InsertObject(FPDF_PAGE page, FPDF_PAGEOBJECT pageObject);

// Rebuilds the page's content stream from its objects.
FPDF_BOOL FPDFPage_GenerateContent(FPDF_PAGE page);

// Writes the whole document as one PDF file; false at the first WriteBlock that fails.
FPDF_BOOL FPDF_SaveAsCopy(FPDF_DOCUMENT document, FPDF_FILEWRITE* fileWrite, uint32_t flags);

#ifdef __cplusplus
}
#endif
