#pragma once
// Quirewick's own small PDF writer, offering the twelve document operations the
// program builds its PDFs with. Portable C++17: no platform headers.
//
// A document lives in memory from FPDF_CreateNewDocument to FPDF_CloseDocument;
// FPDF_SaveAsCopy streams it out through a caller-supplied write callback.
//
// Three of the twelve do nothing here, and are there for callers written to the
// API: FPDF_InitLibrary and FPDF_DestroyLibrary (the writer has no global state) and
// FPDF_ClosePage (a page is the document's, which releases it). Some parameters are
// not used either; their functions say which.
//
// Beyond the twelve, the writer has extensions of its own, in the same style: image
// data referenced instead of copied (FPDF_FILEACCESS's last three fields), lossless
// images (FPDFImageObj_LoadFlateFileInline), document information
// (FPDF_SetDocumentInfo), how readers show the document (FPDF_SetViewerPreferences),
// an outline (FPDF_AppendOutlineItem) and a save that streams as the pages are made
// (FPDF_StreamPages).
#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

typedef int FPDF_BOOL;
typedef struct QwPdfDocument* FPDF_DOCUMENT;
typedef struct QwPdfPage* FPDF_PAGE;
typedef struct QwPdfImageObject* FPDF_PAGEOBJECT;
// Text as UTF-16 code units, ending with a 0 unit (wchar_t text on Windows).
typedef const unsigned short* FPDF_WIDESTRING;

// Random access to a file of m_FileLen bytes. m_GetBlock copies size bytes from
// position into buffer and answers non-zero, or answers 0 on a read error.
//
// The last three fields are this writer's own extension; left null, the load
// copies the data into the document. With m_Reopen set, the image object refers to
// its data instead of holding them, so a document's memory does not grow with its
// images: the load reads only the header (through m_GetBlock, as ever), and keeps
// m_FileLen, a hash of that header, m_Reopen, m_Close and m_Source, which must stay
// valid until FPDF_CloseDocument. For each such image FPDF_SaveAsCopy then calls
// m_Reopen(m_Source, &access): it fills the first three fields of access for the
// data as they are now and answers non-zero, or answers 0 when they cannot be
// opened. The save copies them in blocks of at most 64 KiB and calls
// m_Close(access.m_Param) after every m_Reopen that answered non-zero. The save
// fails, at the first difference and before writing any byte of a different header,
// when the data cannot be opened or read, or when their length or header is not what
// was loaded: a file that changed in between never gives wrong lengths or offsets.
typedef struct FPDF_FILEACCESS {
    uint32_t m_FileLen;
    int (*m_GetBlock)(void* param, uint32_t position, unsigned char* buffer, uint32_t size);
    void* m_Param;
    int (*m_Reopen)(void* source, struct FPDF_FILEACCESS* access) = nullptr;
    void (*m_Close)(void* param) = nullptr;
    void* m_Source = nullptr;
} FPDF_FILEACCESS;

// Sink for a saved document. WriteBlock answers non-zero when it wrote all size bytes.
typedef struct FPDF_FILEWRITE {
    int version;
    int (*WriteBlock)(struct FPDF_FILEWRITE* self, const void* data, uint32_t size);
} FPDF_FILEWRITE;

// Both do nothing here: the writer has no global state.
void FPDF_InitLibrary(void);
void FPDF_DestroyLibrary(void);

// A new document without pages; null only when memory runs out.
FPDF_DOCUMENT FPDF_CreateNewDocument(void);
// Releases the document with every page in it, closed or not, and every object
// inserted into a page. Page handles are invalid afterwards.
void FPDF_CloseDocument(FPDF_DOCUMENT document);

// A new page of width x height points, inserted at pageIndex (clamped into 0 ...
// page count); null when memory runs out. The handle stays valid until
// FPDF_ClosePage; the page stays in the document.
FPDF_PAGE FPDFPage_New(FPDF_DOCUMENT document, int pageIndex, double width, double height);
// Does nothing here: the page is the document's, which releases it. Callers close
// each page all the same, as the API asks, and use its handle no more.
void FPDF_ClosePage(FPDF_PAGE page);

// A new image object without data, owned by the caller until FPDFPage_InsertObject;
// null when memory runs out. Nothing releases an object that is never inserted, so
// insert every object made: one without data draws nothing.
FPDF_PAGEOBJECT FPDFPageObj_NewImageObj(FPDF_DOCUMENT document);

// Copies the JPEG data read through fileAccess into the image object before it
// returns, or with m_Reopen set records where they are (see FPDF_FILEACCESS);
// fileAccess itself is not used afterwards. True only for 8-bit baseline, extended
// or progressive JPEG with 1, 3 or 4 components and a size above zero, read without
// error; otherwise the object is left without data (earlier data are dropped too).
// pages and pageCount are accepted for compatibility and not used.
FPDF_BOOL FPDFImageObj_LoadJpegFileInline(FPDF_PAGE* pages, int pageCount,
                                          FPDF_PAGEOBJECT imageObject,
                                          FPDF_FILEACCESS* fileAccess);

// This writer's own extension: lossless image data. The pixel form of the data of
// FPDFImageObj_LoadFlateFileInline; pdfwriter/lossless_image.h finds the form of a
// bitmap and makes its data.
enum {
    FPDF_FLATE_GRAY = 1,      // DeviceGray, 1, 2, 4 or 8 bits; 0 black
    FPDF_FLATE_INDEXED = 2,   // Indexed DeviceRGB, 1, 2, 4 or 8 bits an index
    FPDF_FLATE_RGB = 3,       // DeviceRGB, 8 bits
};
typedef struct FPDF_FLATEFORM {
    uint32_t width;
    uint32_t height;
    int colorSpace;                    // FPDF_FLATE_GRAY, _INDEXED or _RGB
    int bitsPerComponent;
    int paletteSize;                   // indexed: 1 ... 2^bitsPerComponent entries
    unsigned char palette[256 * 3];    // indexed: R, G, B of each entry
} FPDF_FLATEFORM;

// Loads lossless image data of form into the image object: a zlib stream of
// form.height rows, each a PNG filter type byte (0 to 4) followed by the row's
// samples, width of them (three a pixel for RGB) of bitsPerComponent bits packed from
// the high bit, the last byte of a row padded; StartFlateEncoding makes such data.
// The image is written with /Filter /FlateDecode and /DecodeParms << /Predictor 15
// ... >>, and is placed as a JPEG image is.
//
// As FPDFImageObj_LoadJpegFileInline, it copies the data read through fileAccess
// into the object before it returns, or with m_Reopen set records where they are
// (see FPDF_FILEACCESS: here the header the save checks is the first 64 KiB, or all
// of shorter data); fileAccess itself is not used afterwards. True only for a form
// with a width and height above zero and bits and palette size as above, and for
// data of at least 8 bytes that start with a zlib header and are read without error;
// otherwise the object is left without data (earlier data are dropped too). The data
// are not inflated here: other data than the encoder's make a PDF readers refuse.
FPDF_BOOL FPDFImageObj_LoadFlateFileInline(FPDF_PAGEOBJECT imageObject,
                                           const FPDF_FLATEFORM* form,
                                           FPDF_FILEACCESS* fileAccess);

// Multiplies the object's matrix by (a b c d e f); an image's unit square is mapped
// onto the page by its matrix.
void FPDFPageObj_Transform(FPDF_PAGEOBJECT pageObject, double a, double b, double c,
                           double d, double e, double f);

// The page takes ownership of the object; an object already in a page is left there.
void FPDFPage_InsertObject(FPDF_PAGE page, FPDF_PAGEOBJECT pageObject);

// Rebuilds the page's content stream from its objects: each one with data is drawn
// with its matrix as it is now. False only when memory runs out.
FPDF_BOOL FPDFPage_GenerateContent(FPDF_PAGE page);

// Writes the whole document as one PDF file through WriteBlock, in file order and in
// blocks of at most 64 KiB. Returns false at the first WriteBlock that answers 0, or
// when referenced image data are not as loaded, after which it writes nothing more.
// flags are not used. A document whose save FPDF_StreamPages began is ended instead:
// see there.
FPDF_BOOL FPDF_SaveAsCopy(FPDF_DOCUMENT document, FPDF_FILEWRITE* fileWrite, uint32_t flags);

// This writer's own extension: a save that goes on while the pages are made, so that
// each page's image data are copied while they are fresh and the document's memory
// does not grow with its pages. The first call starts the file; each call writes
// through fileWrite every page not written yet, as its content was last generated,
// with its images' data, and releases those pages (their handles become invalid). A
// page made afterwards goes after them, whatever its index; the viewer preferences are
// set before the first call. FPDF_SaveAsCopy, given the
// same fileWrite, then writes the pages left and ends the file: it holds the objects of
// a whole save, byte for byte and with the same numbers, but the catalog and the page
// tree, which name every page, come after the pages. Returns false for another
// fileWrite and once the file has ended; at the first write that fails or referenced
// image data not as loaded (as FPDF_SaveAsCopy), it returns false and so does every
// later call of either.
FPDF_BOOL FPDF_StreamPages(FPDF_DOCUMENT document, FPDF_FILEWRITE* fileWrite);

// This writer's own extension: the document information dictionary (/Info).
// A local time and its offset from UTC in minutes, negative west of it (Japan: +540).
typedef struct FPDF_DATETIME {
    int year;      // 0 ... 9999
    int month;     // 1 ... 12
    int day;       // 1 ... the month's last
    int hour;      // 0 ... 23
    int minute;    // 0 ... 59
    int second;    // 0 ... 59
    int utcOffsetMinutes;   // -1439 ... 1439
} FPDF_DATETIME;

// Each field left null leaves its entry out.
typedef struct FPDF_DOCUMENTINFO {
    FPDF_WIDESTRING title;                // any text: /Title in UTF-16BE
    const FPDF_DATETIME* creationDate;    // /CreationDate (D:YYYYMMDDHHmmSS+HH'mm')
    const FPDF_DATETIME* modDate;         // /ModDate, the same way
    const char* producer;                 // /Producer: printable ASCII, ending with 0
} FPDF_DOCUMENTINFO;

// Gives the document the information info holds, in place of any set before; the
// values are copied. With info null, or every field of it null, the document has no
// /Info dictionary (and is saved byte for byte as without this call). False, and the
// document keeps what it had, when a date is not on the calendar (a field outside its
// range above, 31 April, 29 February of a common year), the producer has another
// character than printable ASCII, or memory runs out. An unpaired surrogate in the
// title is written as U+FFFD.
FPDF_BOOL FPDF_SetDocumentInfo(FPDF_DOCUMENT document, const FPDF_DOCUMENTINFO* info);

// This writer's own extension: how readers show the document, in its catalog.
typedef struct FPDF_VIEWERPREFERENCES {
    // Bound on the right (/ViewerPreferences << /Direction /R2L >>): readers page and
    // pair the pages right to left.
    FPDF_BOOL rightToLeft;
    // /PageLayout /TwoPageRight: readers show the pages in pairs, the first alone, as
    // a bound book shows them. The file's header says PDF 1.5 then, as the layout needs.
    FPDF_BOOL twoPageRight;
} FPDF_VIEWERPREFERENCES;

// Gives the document the preferences set in preferences, in place of any set before.
// With preferences null, or every field 0, the catalog has neither entry (and the
// document is saved byte for byte as without this call). False, and the document keeps
// what it had, for a null document and once FPDF_StreamPages has begun its save, whose
// header names the version.
FPDF_BOOL FPDF_SetViewerPreferences(FPDF_DOCUMENT document,
                                    const FPDF_VIEWERPREFERENCES* preferences);

// This writer's own extension: the outline (bookmarks), one level. Appends an item
// after those appended before, titled title (any text, copied, written in UTF-16BE;
// an unpaired surrogate as U+FFFD), that opens the page now at pageIndex at its top
// left, the reader's zoom unchanged. The item stays with its page when pages are
// inserted before it. A document with an outline opens with it shown
// (/PageMode /UseOutlines); one without has neither. Pages written by FPDF_StreamPages
// count as ever. False, and the outline stays as it was, when title is null, pageIndex
// names none of the document's pages, the streamed save has ended, or memory runs out.
FPDF_BOOL FPDF_AppendOutlineItem(FPDF_DOCUMENT document, FPDF_WIDESTRING title, int pageIndex);

#ifdef __cplusplus
}
#endif
