// Times a PDF for each folder of a list, in-process, against the floor of a safe
// write, and reports the process's working set.
// Usage: folder_pdfs_bench MODE LIST_FILE OUTPUT_FOLDER WORK_FOLDER
//   pdfs     the command's work: a PDF for each run of entries from one folder
//   creates  the same PDFs as one Create each, one after another (the way before)
//   copy     the floor: each run's files copied into one file, flushed to the disk
// LIST_FILE holds one source path a line (UTF-8). Prints one line of key=value pairs.
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/image_decode.h"
#include "pdf/assemble.h"
#include "pdf/folder_pdfs.h"
#include "pdf/folder_runs.h"
#include "platform/handles.h"
#include "platform/long_path.h"

namespace {

std::wstring Widen(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::vector<SourceEntry> ReadList(const wchar_t* path)
{
    std::vector<SourceEntry> list;
    std::ifstream stream(path);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::wstring path = Widen(line);
        list.push_back(SourceEntry(path));
    }
    return list;
}

double Megabytes(SIZE_T bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Appends the file at path to output; false on any failure.
bool AppendFile(HANDLE output, const std::wstring& path, std::vector<char>& buffer)
{
    const FileHandle input(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!input)
        return false;
    DWORD read = 0;
    while (ReadFile(input.get(), buffer.data(), DWORD(buffer.size()), &read, nullptr) && read > 0) {
        DWORD written = 0;
        if (!WriteFile(output, buffer.data(), read, &written, nullptr) || written != read)
            return false;
    }
    return true;
}

// Each PDF's files into one file at its path, flushed as the assembly flushes its PDF.
bool CopyRuns(const std::vector<SourceEntry>& list, const std::vector<FolderPdf>& pdfs,
              int& files)
{
    std::vector<char> buffer(1 << 20);
    for (const FolderPdf& pdf : pdfs) {
        const FileHandle output(CreateFileW(pdf.path.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!output)
            return false;
        for (size_t index = pdf.first; index < pdf.first + pdf.count; ++index) {
            if (!AppendFile(output.get(), list[index].path, buffer))
                return false;
            ++files;
        }
        if (!FlushFileBuffers(output.get()))
            return false;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc == 5 ? argv[1] : L"";
    if (mode != L"pdfs" && mode != L"creates" && mode != L"copy") {
        std::fprintf(stderr, "usage: folder_pdfs_bench pdfs|creates|copy LIST_FILE "
                             "OUTPUT_FOLDER WORK_FOLDER\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::vector<SourceEntry> list = ReadList(argv[2]);
    const std::vector<FolderRun> runs = SplitIntoFolderRuns(list);
    const std::vector<std::wstring> names = FolderPdfNames(runs);
    std::vector<FolderPdf> pdfs;
    for (size_t index = 0; index < runs.size(); ++index)
        pdfs.push_back({runs[index].first, runs[index].count,
                        JoinPath(argv[3], names[index] + (mode == L"copy" ? L".copy" : L""))});
    // The program has the imaging codecs loaded before the command: so does the idle
    // figure. No image is decoded here, as the peak counts from the process's start.
    IWICImagingFactory* factory = nullptr;
    if (SUCCEEDED(CreateImagingFactory(&factory)))
        factory->Release();
    PROCESS_MEMORY_COUNTERS idle = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &idle, sizeof idle);

    const Settings settings;
    int written = 0;
    int pages = 0;
    bool done = true;
    const auto start = std::chrono::steady_clock::now();
    if (mode == L"pdfs") {
        const FolderPdfsResult result = AssembleFolderPdfs(list, pdfs, settings, argv[4]);
        written = int(result.written);
        pages = result.pageCount;
        done = result.outcome == AssemblyOutcome::created;
    } else if (mode == L"creates") {
        for (const FolderPdf& pdf : pdfs) {
            const std::vector<SourceEntry> run(list.begin() + pdf.first,
                                               list.begin() + pdf.first + pdf.count);
            const AssemblyResult result = AssemblePdf(run, settings, pdf.path.c_str(), argv[4]);
            done = done && result.outcome == AssemblyOutcome::created;
            written += result.outcome == AssemblyOutcome::created;
            pages += result.pageCount;
        }
    } else {
        done = CopyRuns(list, pdfs, pages);
        written = done ? int(pdfs.size()) : 0;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    PROCESS_MEMORY_COUNTERS after = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    std::printf("seconds=%.3f files=%d entries=%zu pages=%d outcome=%s idle_mb=%.1f peak_mb=%.1f\n",
                elapsed.count(), written, list.size(), pages, done ? "done" : "failed",
                Megabytes(idle.WorkingSetSize), Megabytes(after.PeakWorkingSetSize));
    CoUninitialize();
    return done ? 0 : 1;
}
