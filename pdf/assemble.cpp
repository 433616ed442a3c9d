#include "pdf/assemble.h"

#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <string>

#include "imaging/image_frames.h"
#include "platform/handles.h"
#include "platform/long_path.h"
#include "pdf/entry_pool.h"
#include "pdf/folder_runs.h"
#include "pdf/jpeg_data.h"
#include "pdf/orientation.h"
#include "pdf/page_layout.h"
#include "pdfwriter/memory_access.h"
#include "pdfwriter/pdf_writer.h"

namespace {

// The save reads the entry's JPEG file again, as it is now: a file of another length
// than the one admitted is refused, and only its JPEG, SOI to EOI, is offered.
int ReopenEntryData(void* source, FPDF_FILEACCESS* access)
{
    PreparedEntry& entry = *static_cast<PreparedEntry*>(source);
    JpegStream stream = OpenJpegData(entry.dataPath.c_str(), *access);
    if (!stream) {
        entry.saveError = GetLastError() != 0 ? GetLastError() : ERROR_FILE_INVALID;
        return 0;
    }
    if (access->m_FileLen != entry.fileLength) {
        entry.saveError = ERROR_FILE_INVALID;
        return 0;
    }
    access->m_FileLen = entry.length;
    stream.release();
    return 1;
}

void CloseEntryData(void* param)
{
    fclose(static_cast<FILE*>(param));
}

// Loads the entry's image data into object by reference, so that the save copies
// them: a JPEG's header from the bytes the worker read, lossless data from their file.
bool LoadEntryImage(FPDF_PAGE page, FPDF_PAGEOBJECT object, PreparedEntry& entry)
{
    FPDF_FILEACCESS access{};
    const MemorySpan header{entry.header.data(), entry.header.size()};
    JpegStream stream;
    if (entry.lossless) {
        stream = OpenJpegData(entry.dataPath.c_str(), access);
        if (!stream)
            return false;
    } else {
        access.m_FileLen = entry.length;
        access.m_GetBlock = ReadMemorySpanBlock;
        access.m_Param = const_cast<MemorySpan*>(&header);
    }
    access.m_Reopen = ReopenEntryData;
    access.m_Close = CloseEntryData;
    access.m_Source = &entry;
    // The data were admitted by the same walks, so only memory can make these fail.
    if (entry.lossless)
        return FPDFImageObj_LoadFlateFileInline(object, &entry.form, &access);
    return FPDFImageObj_LoadJpegFileInline(&page, 1, object, &access);
}

// Adds the entry's page: its image refers to the entry's data file, which the save
// copies. False only when memory runs out.
bool AddEntryPage(FPDF_DOCUMENT document, int pageIndex, PreparedEntry& entry,
                  const Settings& settings)
{
    // The layout takes the picture as shown; the matrix turns the stored data into it.
    const ImageSize shown =
        DisplayedImageSize(entry.orientation, int(entry.width), int(entry.height));
    const PageLayout layout = ComputePageLayout(settings, shown.width, shown.height);
    ImageMatrix matrix = OrientedImageMatrix(entry.orientation, layout);
    double pageWidth = layout.pageWidth;
    double pageHeight = layout.pageHeight;
    if (settings.imageSizePage && settings.pageFromResolution && entry.resolution.stated) {
        // The image-size page at the size the file states: every coordinate scaled.
        const PointSize points = ImagePointSize(UINT(shown.width), UINT(shown.height),
                                                entry.resolution);
        const double sx = points.width / layout.pageWidth;
        const double sy = points.height / layout.pageHeight;
        matrix = {matrix.a * sx, matrix.b * sy, matrix.c * sx,
                  matrix.d * sy, matrix.e * sx, matrix.f * sy};
        pageWidth = points.width;
        pageHeight = points.height;
    }
    FPDF_PAGE page = FPDFPage_New(document, pageIndex, pageWidth, pageHeight);
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    if (!page || !object)
        return false;
    const bool loaded = LoadEntryImage(page, object, entry);
    FPDFPageObj_Transform(object, matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f);
    FPDFPage_InsertObject(page, object);
    const bool generated = FPDFPage_GenerateContent(page);
    FPDF_ClosePage(page);
    entry.header = std::vector<unsigned char>();
    return loaded && generated;
}

// The new file of one assembly, beside the target, written as the pages are made;
// fileWrite comes first so that the callback finds it.
struct OutputFile {
    FPDF_FILEWRITE fileWrite{1, nullptr};
    FileHandle handle;
    std::wstring path;   // empty until the first page is written
    DWORD error = 0;     // why the last write failed
};

int WritePdfBlock(FPDF_FILEWRITE* fileWrite, const void* data, uint32_t size)
{
    OutputFile& output = *reinterpret_cast<OutputFile*>(fileWrite);
    DWORD written = 0;
    if (WriteFile(output.handle.get(), data, size, &written, nullptr) && written == size)
        return 1;
    output.error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
    return 0;
}

// A file of a new name in outputPath's folder, made empty; empty when none can be.
std::wstring MakeTemporaryOutput(const wchar_t* outputPath)
{
    const std::wstring folder = ParentFolder(outputPath);
    return CreateUniqueFile(folder.empty() ? L"." : folder, L"qwp");
}

// Opens the new file beside outputPath, where the pages go as they are made: the old
// file stays whole until the new one is. 0, or the error.
DWORD OpenOutput(const wchar_t* outputPath, OutputFile& output)
{
    if (IsReadOnlyFile(outputPath))
        return ERROR_ACCESS_DENIED;
    output.path = MakeTemporaryOutput(outputPath);
    if (output.path.empty())
        return GetLastError() != 0 ? GetLastError() : ERROR_PATH_NOT_FOUND;
    output.handle.reset(CreateFileW(ExtendedLengthPath(output.path).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output.handle)
        return GetLastError() != 0 ? GetLastError() : ERROR_ACCESS_DENIED;
    output.fileWrite.WriteBlock = WritePdfBlock;
    return 0;
}

// A write that failed on its sources: the first reason a source gave when it could
// not be opened again, if any.
DWORD SourceError(DWORD error, const std::vector<PreparedEntry*>& pages)
{
    if (error != ERROR_FILE_INVALID)
        return error;
    for (const PreparedEntry* entry : pages) {
        if (entry->saveError != 0)
            return entry->saveError;
    }
    return error;
}

// Why a write of the document failed: the output's error, else a source that changed
// since its page was made.
DWORD WriteError(const OutputFile& output, const std::vector<PreparedEntry*>& pages)
{
    return SourceError(output.error != 0 ? output.error : ERROR_FILE_INVALID, pages);
}

// Writes the pages made since the last call into the new file, opened on the first:
// their images are copied while the workers' reads have them fresh. 0, or the error.
DWORD WriteNewPages(FPDF_DOCUMENT document, const wchar_t* outputPath, OutputFile& output,
                    const std::vector<PreparedEntry*>& pages)
{
    if (output.path.empty()) {
        if (const DWORD error = OpenOutput(outputPath, output))
            return error;
    }
    return FPDF_StreamPages(document, &output.fileWrite) ? 0 : WriteError(output, pages);
}

// Ends the new file, flushes it to the disk and moves it over outputPath in one step.
// 0, or the error.
DWORD EndOutput(FPDF_DOCUMENT document, const wchar_t* outputPath, OutputFile& output,
                const std::vector<PreparedEntry*>& pages)
{
    DWORD error = FPDF_SaveAsCopy(document, &output.fileWrite, 0) ? 0 : WriteError(output, pages);
    if (error == 0 && !FlushFileBuffers(output.handle.get()))
        error = GetLastError();
    // Closing can fail to write what was buffered as surely as a write can.
    if (!CloseHandle(output.handle.release()) && error == 0)
        error = GetLastError();
    if (error == 0 && !MoveFileExW(ExtendedLengthPath(output.path).c_str(),
                                   ExtendedLengthPath(outputPath).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError() != 0 ? GetLastError() : ERROR_ACCESS_DENIED;
    return error;
}

// Removes the new file of an assembly that made no PDF.
void DiscardOutput(OutputFile& output)
{
    output.handle.reset();
    if (!output.path.empty())
        DeleteFileW(ExtendedLengthPath(output.path).c_str());
}

bool StopAsked(const AssemblyControl& control)
{
    return control.stop && control.stop->load();
}

// A file named once however many of its pages failed.
void NameSkipped(const PageSource& source, HRESULT reason, AssemblyResult& result)
{
    if (!result.skipped.empty() && source.frame > 0 && result.skipped.back() == source.entry.path)
        return;
    result.skipped.push_back(source.entry.path);
    result.skipReasons.push_back(reason);
}

// Where a run of pages from one folder begins: its first page, and the page source
// that gave it.
struct FolderStart {
    int pageIndex;
    size_t source;
};

void NoteFolder(const std::vector<PageSource>& snapshot, size_t source, int pageIndex,
                std::vector<FolderStart>& folderStarts)
{
    if (folderStarts.empty() || !InSameFolder(snapshot[folderStarts.back().source].entry.path,
                                              snapshot[source].entry.path))
        folderStarts.push_back({pageIndex, source});
}

// Builds a page for every prepared entry, in list order, and writes each into output
// as soon as the caller has been told of its entry. False when stopped.
bool BuildPages(FPDF_DOCUMENT document, EntryPool& pool, const std::vector<PageSource>& snapshot,
                const Settings& settings, const AssemblyControl& control,
                const wchar_t* outputPath, OutputFile& output, AssemblyResult& result,
                std::vector<PreparedEntry*>& pages, std::vector<FolderStart>& folderStarts)
{
    const size_t entryCount = size_t(std::count_if(snapshot.begin(), snapshot.end(),
                                                   [](const PageSource& page) { return page.frame == 0; }));
    size_t entriesDone = 0;
    for (size_t index = 0; index < snapshot.size(); ++index) {
        PreparedEntry* entry = StopAsked(control) ? nullptr : WaitForEntry(pool, index, control.stop);
        if (!entry)
            return false;
        if (!entry->admitted) {
            NameSkipped(snapshot[index], entry->failure, result);
        } else if (AddEntryPage(document, result.pageCount, *entry, settings)) {
            pages.push_back(entry);
            NoteFolder(snapshot, index, result.pageCount, folderStarts);
            ++result.pageCount;
        } else {
            result.error = ERROR_NOT_ENOUGH_MEMORY;
            return true;
        }
        // Counted in entries, as the caller listed them: a TIFF's pages make one.
        const bool entryDone = index + 1 == snapshot.size() || snapshot[index + 1].frame == 0;
        if (entryDone && control.progress)
            control.progress(++entriesDone, entryCount);
        if (entry->admitted) {
            result.error = WriteNewPages(document, outputPath, output, pages);
            if (result.error != 0)
                return true;
        }
    }
    return true;
}

// The time now, as the clock on the wall shows it, with its offset from UTC.
FPDF_DATETIME LocalTimeNow()
{
    SYSTEMTIME utc = {};
    GetSystemTime(&utc);
    SYSTEMTIME local = {};
    FILETIME utcFile = {};
    FILETIME localFile = {};
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
        !SystemTimeToFileTime(&utc, &utcFile) || !SystemTimeToFileTime(&local, &localFile))
        local = utc;
    ULARGE_INTEGER from = {};
    from.LowPart = utcFile.dwLowDateTime;
    from.HighPart = utcFile.dwHighDateTime;
    ULARGE_INTEGER to = {};
    to.LowPart = localFile.dwLowDateTime;
    to.HighPart = localFile.dwHighDateTime;
    // File times count 100 ns; the offset is whole minutes.
    const long long offset = (static_cast<long long>(to.QuadPart) -
                              static_cast<long long>(from.QuadPart)) / 600000000LL;
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
            int(offset)};
}

// What the PDF says of itself: its name as the title (the file name without ".pdf"),
// the time of the Create, and the program that made it.
void DescribeDocument(FPDF_DOCUMENT document, const wchar_t* outputPath)
{
    std::wstring title = PathFindFileNameW(outputPath);
    const size_t extension = title.size() >= 4 ? title.size() - 4 : title.size();
    if (_wcsicmp(title.c_str() + extension, L".pdf") == 0)
        title.erase(extension);
    const FPDF_DATETIME now = LocalTimeNow();
    FPDF_DOCUMENTINFO info = {};
    info.title = reinterpret_cast<FPDF_WIDESTRING>(title.c_str());
    info.creationDate = &now;
    info.modDate = &now;
    info.producer = "Quirewick " QUIREWICK_VERSION;
    FPDF_SetDocumentInfo(document, &info);
}

// The binding and the spreads the settings ask of the document's readers: set before
// the first page is written, as the file's header depends on them.
void SetReaderPreferences(FPDF_DOCUMENT document, const Settings& settings)
{
    const FPDF_VIEWERPREFERENCES preferences = {settings.rightToLeft, settings.spread};
    FPDF_SetViewerPreferences(document, &preferences);
}

// Gives the document, as the settings ask, when its pages come from more than one
// folder, a bookmark for each run of pages from one folder, titled with the folder's
// name. Entries that gave no page take no part: a run of them has no bookmark, nor
// does it split the run around it. False only when memory runs out.
bool DescribeForReaders(FPDF_DOCUMENT document, const Settings& settings,
                        const std::vector<PageSource>& snapshot,
                        const std::vector<FolderStart>& folderStarts)
{
    if (!settings.outlineByFolder || folderStarts.size() < 2)
        return true;
    for (const FolderStart& start : folderStarts) {
        const std::wstring title = FolderNameOf(snapshot[start.source].entry.path);
        if (!FPDF_AppendOutlineItem(document, reinterpret_cast<FPDF_WIDESTRING>(title.c_str()),
                                    start.pageIndex))
            return false;
    }
    return true;
}

struct DocumentCloser {
    void operator()(FPDF_DOCUMENT document) const { FPDF_CloseDocument(document); }
};

// One page for each entry, and one for each page of a TIFF of several.
std::vector<PageSource> PagesOf(const std::vector<SourceEntry>& entries)
{
    std::vector<PageSource> pages;
    std::unique_ptr<ComApartment> com;
    for (const SourceEntry& entry : entries) {
        UINT count = 1;
        if (HasTiffName(entry.path)) {
            // Counting opens the decoder, a COM object; this thread may have no COM yet.
            if (!com)
                com = std::make_unique<ComApartment>(COINIT_MULTITHREADED);
            count = CountImagePages(nullptr, entry.path.c_str());
        }
        // A file that does not open still gets its one try, and is named.
        for (UINT frame = 0; frame < (count > 0 ? count : 1); ++frame)
            pages.push_back({entry, frame});
    }
    return pages;
}

}  // namespace

bool HasJpegName(const std::wstring& path)
{
    const wchar_t* extension = PathFindExtensionW(path.c_str());
    return _wcsicmp(extension, L".jpg") == 0 || _wcsicmp(extension, L".jpeg") == 0;
}

bool HasTiffName(const std::wstring& path)
{
    const wchar_t* extension = PathFindExtensionW(path.c_str());
    return _wcsicmp(extension, L".tif") == 0 || _wcsicmp(extension, L".tiff") == 0;
}

AssemblyResult AssemblePdf(const std::vector<SourceEntry>& entries, const Settings& settings,
                           const wchar_t* outputPath, const wchar_t* workFolder,
                           const AssemblyControl& control)
{
    AssemblyResult result;
    const std::vector<PageSource> snapshot = PagesOf(entries);
    const Settings settingsCopy = settings;
    std::unique_ptr<QwPdfDocument, DocumentCloser> document(FPDF_CreateNewDocument());
    if (!document) {
        result.error = ERROR_NOT_ENOUGH_MEMORY;
        return result;
    }
    SetReaderPreferences(document.get(), settingsCopy);
    // Declared after the document: the pool, whose entries the pages refer to, is
    // stopped and its temporary JPEGs removed before the document goes.
    EntryPoolPtr pool = StartEntryPool(snapshot, settingsCopy, workFolder);
    if (!pool) {
        result.error = ERROR_NOT_ENOUGH_MEMORY;
        return result;
    }
    std::vector<PreparedEntry*> pages;
    OutputFile output;
    std::vector<FolderStart> folderStarts;
    if (!BuildPages(document.get(), *pool, snapshot, settingsCopy, control, outputPath, output,
                    result, pages, folderStarts) ||
        StopAsked(control)) {
        result.outcome = AssemblyOutcome::cancelled;
    } else if (result.error != 0) {
        result.outcome = AssemblyOutcome::failed;
    } else if (result.pageCount == 0) {
        result.outcome = AssemblyOutcome::noImages;
    } else if (control.saving && !control.saving()) {
        result.outcome = AssemblyOutcome::cancelled;
    } else if (!DescribeForReaders(document.get(), settingsCopy, snapshot, folderStarts)) {
        result.error = ERROR_NOT_ENOUGH_MEMORY;
        result.outcome = AssemblyOutcome::failed;
    } else {
        DescribeDocument(document.get(), outputPath);
        result.error = EndOutput(document.get(), outputPath, output, pages);
        result.outcome = result.error == 0 ? AssemblyOutcome::created : AssemblyOutcome::failed;
    }
    if (result.outcome != AssemblyOutcome::created)
        DiscardOutput(output);
    return result;
}

AssemblyResult AssemblePdf(const std::vector<std::wstring>& paths, const Settings& settings,
                           const wchar_t* outputPath, const wchar_t* workFolder,
                           const AssemblyControl& control)
{
    const std::vector<SourceEntry> snapshot(paths.begin(), paths.end());
    return AssemblePdf(snapshot, settings, outputPath, workFolder, control);
}
