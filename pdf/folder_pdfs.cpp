#include "pdf/folder_pdfs.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// How often the controller looks at the caller's stop while it waits.
constexpr std::chrono::milliseconds kStopPoll(20);

// One PDF assembled on a thread of its own, as the controller sees it.
struct PdfJob {
    std::thread thread;
    size_t done = 0;          // entries done
    bool built = false;       // its pages are made: it is saving, or it has ended
    bool ended = false;
    AssemblyResult result;    // once ended
};

// What the PDFs' threads and the controller share, under mutex.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> stop{false};   // the caller's stop, or a PDF that failed
};

// Assembles pdf; its save waits until the PDF before it, if any, has ended, and
// does not begin once the PDFs are stopped.
void AssembleOne(const std::vector<SourceEntry>& list, const FolderPdf& pdf,
                 const Settings& settings, const wchar_t* workFolder, Shared& shared,
                 const PdfJob* before, PdfJob& job)
{
    AssemblyControl control;
    control.stop = &shared.stop;
    control.progress = [&shared, &job](size_t done, size_t) {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        job.done = done;
        shared.changed.notify_all();
    };
    control.saving = [&shared, before, &job] {
        std::unique_lock<std::mutex> lock(shared.mutex);
        job.built = true;
        shared.changed.notify_all();
        shared.changed.wait(lock, [&] { return shared.stop || !before || before->ended; });
        // The controller may not have seen yet that the one before failed.
        return !shared.stop && !(before && before->result.outcome == AssemblyOutcome::failed);
    };
    const std::vector<SourceEntry> run(list.begin() + pdf.first, list.begin() + pdf.first + pdf.count);
    AssemblyResult result = AssemblePdf(run, settings, pdf.path.c_str(), workFolder, control);
    const std::lock_guard<std::mutex> lock(shared.mutex);
    job.result = std::move(result);
    job.built = job.ended = true;
    shared.changed.notify_all();
}

// The next PDF may start once the one before it has made its pages and the one
// before that has ended: one saves while the next one's pages are made, so that the
// walks and decodes of one overlap the disk work of the other, and never two pools
// decode at once. The saves keep the PDFs' order.
bool MayStart(const std::vector<PdfJob>& jobs, size_t next)
{
    return (next == 0 || jobs[next - 1].built) && (next < 2 || jobs[next - 2].ended);
}

bool AllEnded(const std::vector<PdfJob>& jobs, size_t started)
{
    for (size_t index = 0; index < started; ++index) {
        if (!jobs[index].ended)
            return false;
    }
    return true;
}

bool AnyFailed(const std::vector<PdfJob>& jobs, size_t started)
{
    for (size_t index = 0; index < started; ++index) {
        if (jobs[index].ended && jobs[index].result.outcome == AssemblyOutcome::failed)
            return true;
    }
    return false;
}

// The first PDF not yet ended (the last one when all have), and the entries done in
// all of them.
std::pair<size_t, size_t> Progress(const std::vector<PdfJob>& jobs,
                                   const std::vector<FolderPdf>& pdfs, size_t started)
{
    size_t current = pdfs.size() - 1;
    size_t done = 0;
    for (size_t index = 0; index < started; ++index) {
        done += jobs[index].ended ? pdfs[index].count : jobs[index].done;
        if (!jobs[index].ended && current > index)
            current = index;
    }
    return {current, done};
}

// What the PDFs made, in their order.
FolderPdfsResult Gather(std::vector<PdfJob>& jobs, size_t started)
{
    FolderPdfsResult result;
    bool failed = false;
    for (size_t index = 0; index < started; ++index) {
        const AssemblyResult& made = jobs[index].result;
        result.skipped.insert(result.skipped.end(), made.skipped.begin(), made.skipped.end());
        if (made.outcome == AssemblyOutcome::created) {
            ++result.written;
            result.pageCount += made.pageCount;
        } else if (made.outcome == AssemblyOutcome::failed && !failed) {
            failed = true;
            result.outcome = AssemblyOutcome::failed;
            result.failedIndex = index;
            result.error = made.error;
        } else if (made.outcome == AssemblyOutcome::cancelled && !failed) {
            result.outcome = AssemblyOutcome::cancelled;
        }
    }
    return result;
}

}  // namespace

FolderPdfsResult AssembleFolderPdfs(const std::vector<SourceEntry>& list,
                                    const std::vector<FolderPdf>& pdfs, const Settings& settings,
                                    const wchar_t* workFolder, const FolderPdfsControl& control)
{
    if (pdfs.empty())
        return {};
    const Settings settingsCopy = settings;
    size_t total = 0;
    for (const FolderPdf& pdf : pdfs)
        total += pdf.count;
    Shared shared;
    std::vector<PdfJob> jobs(pdfs.size());
    size_t started = 0;
    std::pair<size_t, size_t> reported = {pdfs.size(), 0};
    std::unique_lock<std::mutex> lock(shared.mutex);
    for (;;) {
        if (!shared.stop && ((control.stop && control.stop->load()) || AnyFailed(jobs, started))) {
            shared.stop = true;
            shared.changed.notify_all();
        }
        while (started < pdfs.size() && !shared.stop && MayStart(jobs, started)) {
            const PdfJob* before = started > 0 ? &jobs[started - 1] : nullptr;
            PdfJob& job = jobs[started];
            const FolderPdf& pdf = pdfs[started++];
            try {
                job.thread = std::thread(AssembleOne, std::cref(list), std::cref(pdf),
                                         std::cref(settingsCopy), workFolder, std::ref(shared),
                                         before, std::ref(job));
            } catch (const std::system_error&) {
                // Without a thread of its own the PDF is made here, once the one before
                // it has ended.
                shared.changed.wait(lock, [&] { return !before || before->ended; });
                lock.unlock();
                AssembleOne(list, pdf, settingsCopy, workFolder, shared, before, job);
                lock.lock();
            }
        }
        const std::pair<size_t, size_t> now = Progress(jobs, pdfs, started);
        if (control.progress && now != reported) {
            reported = now;
            lock.unlock();
            control.progress(now.first, now.second, total);
            lock.lock();
        }
        if (AllEnded(jobs, started) && (started == pdfs.size() || shared.stop))
            break;
        shared.changed.wait_for(lock, kStopPoll);
    }
    lock.unlock();
    for (PdfJob& job : jobs) {
        if (job.thread.joinable())
            job.thread.join();
    }
    return Gather(jobs, started);
}
