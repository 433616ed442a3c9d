#include "pdf/assemble.h"

#include <shlwapi.h>

#include <cstdio>
#include <memory>

#include "imaging/image_codec.h"
#include "pdf/page_layout.h"
#include "pdfwriter/pdf_writer.h"

// The output file during a save, null at all other times.
static HANDLE PdfOutputFile = nullptr;

namespace {

struct FileCloser {
    void operator()(FILE* stream) const { fclose(stream); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapPtr = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// JPEG files are embedded as they are; the decision is the entry's extension alone.
bool IsJpegSource(const wchar_t* path)
{
    const wchar_t* extension = PathFindExtensionW(path);
    return _wcsicmp(extension, L".jpg") == 0 || _wcsicmp(extension, L".jpeg") == 0;
}

void GetTempJpegPath(wchar_t (&path)[MAX_PATH])
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    PathCombineW(path, folder, L"Quirewick.jpg");
}

// Re-encodes image into the temporary JPEG, whose path is left in path.
void WriteTempJpeg(HBITMAP image, wchar_t (&path)[MAX_PATH], int quality)
{
    GetTempJpegPath(path);
    if (PathFileExistsW(path))
        DeleteFileW(path);
    EncodeJpegFile(nullptr, image, path, quality);
}

// Opens the JPEG file for the writer's block reads and fills access. Null when the
// file is missing, empty, or too long for the writer's 32-bit length.
FilePtr OpenJpegData(const wchar_t* path, FPDF_FILEACCESS& access)
{
    FILE* opened = nullptr;
    if (_wfopen_s(&opened, path, L"rb") != 0 || opened == nullptr)
        return nullptr;
    FilePtr stream(opened);
    if (_fseeki64(stream.get(), 0, SEEK_END) != 0)
        return nullptr;
    const long long length = _ftelli64(stream.get());
    if (length <= 0 || length > 0xFFFFFFFFLL || _fseeki64(stream.get(), 0, SEEK_SET) != 0)
        return nullptr;
    access.m_FileLen = static_cast<uint32_t>(length);
    access.m_GetBlock = ReadJpegBlock;
    access.m_Param = stream.get();
    return stream;
}

// A JPEG source whose bytes the writer refused (another format under a .jpg name, a
// 12-bit or arithmetic-coded file) gets its decoded picture re-encoded instead.
bool LoadReencodedJpeg(FPDF_PAGE page, FPDF_PAGEOBJECT object, HBITMAP image, int quality)
{
    wchar_t tempPath[MAX_PATH] = {};
    WriteTempJpeg(image, tempPath, quality);
    FPDF_FILEACCESS access{};
    FilePtr stream = OpenJpegData(tempPath, access);
    const bool loaded = stream && FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access);
    stream.reset();
    DeleteFileW(tempPath);
    return loaded;
}

// Adds one page for the entry, or none when it does not decode or its JPEG data
// cannot be opened. Returns whether a page was added.
bool AddEntryPage(FPDF_DOCUMENT document, int pageIndex, const std::wstring& entry,
                  const Settings& settings)
{
    wchar_t jpegPath[MAX_PATH] = {};
    if (entry.size() >= MAX_PATH)
        return false;
    entry.copy(jpegPath, entry.size());
    const bool jpegSource = IsJpegSource(jpegPath);

    BitmapPtr image(DecodeImageFile(jpegPath));
    if (!image)
        return false;
    BITMAP info{};
    GetObjectW(image.get(), sizeof info, &info);
    const PageLayout layout = ComputePageLayout(settings, info.bmWidth, info.bmHeight);

    if (!jpegSource)
        WriteTempJpeg(image.get(), jpegPath, settings.quality);
    FPDF_FILEACCESS access{};
    FilePtr stream = OpenJpegData(jpegPath, access);
    if (!stream) {
        if (!jpegSource)
            DeleteFileW(jpegPath);
        return false;
    }

    FPDF_PAGE page = FPDFPage_New(document, pageIndex, layout.pageWidth, layout.pageHeight);
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    const bool loaded = FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access);
    stream.reset();
    if (!jpegSource)
        DeleteFileW(jpegPath);
    if (!loaded && jpegSource)
        LoadReencodedJpeg(page, object, image.get(), settings.quality);

    FPDFPageObj_Transform(object, layout.drawWidth, 0, 0, layout.drawHeight, layout.offsetX,
                          layout.offsetY);
    FPDFPage_InsertObject(page, object);
    FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    return true;
}

// Writes the document to outputPath. On any failure the partial file is removed.
bool SaveDocument(FPDF_DOCUMENT document, const wchar_t* outputPath)
{
    PdfOutputFile = CreateFileW(outputPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (PdfOutputFile == INVALID_HANDLE_VALUE) {
        PdfOutputFile = nullptr;
        return false;
    }
    FPDF_FILEWRITE fileWrite{};
    fileWrite.version = 1;
    fileWrite.WriteBlock = WritePdfBlock;
    bool saved = FPDF_SaveAsCopy(document, &fileWrite, 0);
    // Closing flushes: a failure there loses data as surely as a failed write.
    saved = CloseHandle(PdfOutputFile) && saved;
    PdfOutputFile = nullptr;
    if (!saved)
        DeleteFileW(outputPath);
    return saved;
}

}  // namespace

int WritePdfBlock(FPDF_FILEWRITE*, const void* data, uint32_t size)
{
    DWORD written = 0;
    return WriteFile(PdfOutputFile, data, size, &written, nullptr) && written == size;
}

int ReadJpegBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    FILE* stream = static_cast<FILE*>(param);
    if (_fseeki64(stream, position, SEEK_SET) != 0)
        return 0;
    if (fread(buffer, 1, size, stream) != size)
        return 0;
    return static_cast<int>(size);
}

AssemblyResult AssemblePdf(const SourceList& snapshot, const Settings& settings,
                           const wchar_t* outputPath, const wchar_t*,
                           const AssemblyControl& control)
{
    AssemblyResult result;
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    if (!document)
        return result;
    size_t done = 0;
    for (const std::wstring& entry : snapshot) {
        if (control.stop && control.stop->load()) {
            FPDF_CloseDocument(document);
            result.outcome = AssemblyOutcome::cancelled;
            return result;
        }
        if (AddEntryPage(document, result.pageCount, entry, settings))
            ++result.pageCount;
        else
            result.skipped.push_back(entry);
        if (control.progress)
            control.progress(++done, snapshot.size());
    }
    if (result.pageCount == 0) {
        result.outcome = AssemblyOutcome::noImages;
    } else if (SaveDocument(document, outputPath)) {
        result.outcome = AssemblyOutcome::created;
    } else {
        result.error = GetLastError();
    }
    FPDF_CloseDocument(document);
    return result;
}
