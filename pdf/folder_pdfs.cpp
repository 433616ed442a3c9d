#include "pdf/folder_pdfs.h"

namespace {

size_t EntryCount(const std::vector<FolderPdf>& pdfs)
{
    size_t count = 0;
    for (const FolderPdf& pdf : pdfs)
        count += pdf.count;
    return count;
}

}  // namespace

FolderPdfsResult AssembleFolderPdfs(const std::vector<SourceEntry>& list,
                                    const std::vector<FolderPdf>& pdfs, const Settings& settings,
                                    const wchar_t* workFolder, const FolderPdfsControl& control)
{
    FolderPdfsResult result;
    const Settings settingsCopy = settings;
    const size_t total = EntryCount(pdfs);
    size_t entriesBefore = 0;
    for (size_t index = 0; index < pdfs.size(); ++index) {
        const FolderPdf& pdf = pdfs[index];
        if (control.stop && control.stop->load()) {
            result.outcome = AssemblyOutcome::cancelled;
            return result;
        }
        if (control.progress)
            control.progress(index, entriesBefore, total);
        AssemblyControl assembly;
        assembly.stop = control.stop;
        if (control.progress) {
            assembly.progress = [&control, index, entriesBefore, total](size_t done, size_t) {
                control.progress(index, entriesBefore + done, total);
            };
        }
        const std::vector<SourceEntry> run(list.begin() + pdf.first,
                                           list.begin() + pdf.first + pdf.count);
        const AssemblyResult made =
            AssemblePdf(run, settingsCopy, pdf.path.c_str(), workFolder, assembly);
        result.skipped.insert(result.skipped.end(), made.skipped.begin(), made.skipped.end());
        if (made.outcome == AssemblyOutcome::created) {
            ++result.written;
            result.pageCount += made.pageCount;
        } else if (made.outcome != AssemblyOutcome::noImages) {
            result.outcome = made.outcome;
            result.failedIndex = index;
            result.error = made.error;
            return result;
        }
        entriesBefore += pdf.count;
    }
    return result;
}
