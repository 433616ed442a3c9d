#include "app/list/status_line.h"

#include <shlwapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "imaging/image_decode.h"
#include "pdf/orientation.h"
#include "pdf/picture_resolution.h"
#include "platform/handles.h"
#include "platform/long_path.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t CountSuffix[] = L" 枚";
constexpr wchar_t SizePrefix[] = L"  約 ";
constexpr wchar_t SizeSuffix[] = L" MB";

// Up to this many new files are measured at once on the UI thread: a drop of a few
// photos shows its size straight away, a drop of thousands never waits for it.
constexpr size_t kMeasuredAtOnce = 16;

// Re-encoded JPEG bits per pixel at each quality, for photographs and scans alike;
// between the rows the figure is interpolated.
struct QualityRate {
    int quality;
    double bitsPerPixel;
};
constexpr QualityRate kRates[] = {
    {0, 0.3}, {25, 0.6}, {50, 0.9}, {75, 1.4}, {90, 2.4}, {95, 3.4}, {100, 7.0},
};

// Exact (Flate) data of a photo: about half of its 24 bits a pixel.
constexpr double kLosslessBitsPerPixel = 12.0;

double BitsPerPixel(int quality)
{
    quality = std::clamp(quality, 0, 100);
    for (size_t row = 1; row < std::size(kRates); ++row) {
        const QualityRate& low = kRates[row - 1];
        const QualityRate& high = kRates[row];
        if (quality <= high.quality)
            return low.bitsPerPixel + (high.bitsPerPixel - low.bitsPerPixel) *
                                          (quality - low.quality) / (high.quality - low.quality);
    }
    return kRates[std::size(kRates) - 1].bitsPerPixel;
}

uint64_t FileBytes(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(ExtendedLengthPath(path).c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Every file of list not yet measured, each once.
std::vector<std::wstring> UnmeasuredPaths(const StatusLine& status, const SourceList& list)
{
    std::vector<std::wstring> paths;
    std::unordered_set<std::wstring> seen;
    seen.reserve(list.size());
    for (const SourceEntry& entry : list) {
        if (status.measured.count(entry.path) == 0 && seen.insert(entry.path).second)
            paths.push_back(entry.path);
    }
    return paths;
}

std::vector<FileMeasure> MeasureFiles(const std::vector<std::wstring>& paths,
                                      const std::atomic<bool>* stop)
{
    // Made at the first image that needs one: a list of JPEG files is measured by their
    // sizes alone.
    ComPtr<IWICImagingFactory> factory;
    std::vector<FileMeasure> measures;
    measures.reserve(paths.size());
    for (const std::wstring& path : paths) {
        if (stop && stop->load())
            break;
        if (!factory && !HasJpegName(path))
            CreateImagingFactory(&factory);
        measures.push_back(MeasureFile(factory.Get(), path));
    }
    return measures;
}

void MeasureOnWorker(StatusMeasuring* measuring, HWND owner)
{
    const ComApartment com;
    measuring->measures = MeasureFiles(measuring->paths, &measuring->stop);
    measuring->done.store(true);
    PostMessageW(owner, MSG_STATUS_MEASURED, 0, 0);
}

void KeepMeasures(StatusLine& status, const std::vector<std::wstring>& paths,
                  const std::vector<FileMeasure>& measures)
{
    for (size_t index = 0; index < measures.size(); ++index)
        status.measured[paths[index]] = measures[index];
}

// A worker for paths; false when no thread can be started.
bool StartMeasuring(StatusLine& status, const std::vector<std::wstring>& paths)
{
    auto measuring = std::make_unique<StatusMeasuring>();
    measuring->paths = paths;
    try {
        measuring->worker = std::thread(MeasureOnWorker, measuring.get(), status.owner);
    } catch (const std::system_error&) {
        return false;
    }
    status.measuring = std::move(measuring);
    return true;
}

std::wstring CountText(size_t entries)
{
    return std::to_wstring(entries) + CountSuffix;
}

// The pages the list gives: a TIFF's pages each, as the entry counted them.
size_t PageCount(const SourceList& list)
{
    size_t pages = 0;
    for (const SourceEntry& entry : list)
        pages += entry.pageCount;
    return pages;
}

void ShowText(const StatusLine& status, const std::wstring& text)
{
    wchar_t shown[64] = {};
    GetWindowTextW(status.control, shown, int(std::size(shown)));
    // Set only when it changes: the line would flicker at every move of an entry.
    if (text != shown)
        SetWindowTextW(status.control, text.c_str());
}

}  // namespace

FileMeasure MeasureFile(IWICImagingFactory* factory, const std::wstring& path)
{
    FileMeasure measure;
    measure.jpeg = HasJpegName(path);
    measure.fileBytes = FileBytes(path);
    if (measure.jpeg) {
        MeasureJpegFile(path.c_str(), measure.picture);
        return measure;
    }
    const PictureMeasure& picture = measure.picture;
    if (MeasureImageFile(factory, path.c_str(), measure.picture))
        // The assembly scales anything larger down to its decode budget.
        measure.pixels = std::min<uint64_t>(uint64_t(picture.width) * picture.height,
                                            kDecodePixelBudget);
    return measure;
}

uint64_t EstimatedPageBytes(const FileMeasure& measure, const Settings& settings,
                            int quarterTurns)
{
    const PictureMeasure& picture = measure.picture;
    const int orientation = TurnOrientation(picture.orientation, quarterTurns);
    const ImageSize shown =
        DisplayedImageSize(orientation, int(picture.width), int(picture.height));
    ImageResolution resolution = picture.resolution;
    if (orientation >= 5)
        std::swap(resolution.xDpi, resolution.yDpi);
    const ImageSize kept = EmbeddedPictureSize(settings, shown.width, shown.height, resolution);
    const bool scaled = kept.width != shown.width || kept.height != shown.height;
    if (measure.jpeg && !scaled)
        return measure.fileBytes;
    const uint64_t pixels = scaled ? uint64_t(kept.width) * uint64_t(kept.height) : measure.pixels;
    const uint64_t bytes = uint64_t(double(pixels) *
                                    (settings.lossless ? kLosslessBitsPerPixel
                                                       : BitsPerPixel(settings.quality)) / 8.0);
    // A photo's own JPEG is the guess's upper bound for its smaller copy.
    return measure.jpeg && !settings.lossless ? std::min(bytes, measure.fileBytes) : bytes;
}

std::wstring StatusText(size_t pages, uint64_t bytes)
{
    const std::wstring text = CountText(pages);
    if (pages == 0)
        return text;
    constexpr uint64_t mebibyte = 1024 * 1024;
    const uint64_t tenths = std::max<uint64_t>(1, (bytes * 10 + mebibyte / 2) / mebibyte);
    const std::wstring size = tenths < 100 ? std::to_wstring(tenths / 10) + L"." +
                                                 std::to_wstring(tenths % 10)
                                           : std::to_wstring((tenths + 5) / 10);
    return text + SizePrefix + size + SizeSuffix;
}

void StartStatusLine(StatusLine& status, HWND owner, HWND control)
{
    StopStatusLine(status);
    status.measured.clear();
    status.owner = owner;
    status.control = control;
}

void UpdateStatusLine(StatusLine& status, const SourceList& list, const Settings& settings)
{
    const std::vector<std::wstring> unmeasured = UnmeasuredPaths(status, list);
    if (!unmeasured.empty()) {
        // A worker already measuring brings the next update when it is done.
        if (status.measuring ||
            (unmeasured.size() > kMeasuredAtOnce && StartMeasuring(status, unmeasured))) {
            ShowText(status, CountText(PageCount(list)));
            return;
        }
        KeepMeasures(status, unmeasured, MeasureFiles(unmeasured, nullptr));
    }
    uint64_t bytes = 0;
    for (const SourceEntry& entry : list) {
        const auto found = status.measured.find(entry.path);
        // Each page of a TIFF is guessed at the size of its first.
        if (found != status.measured.end())
            bytes += EstimatedPageBytes(found->second, settings, entry.quarterTurns) *
                     entry.pageCount;
    }
    ShowText(status, StatusText(PageCount(list), bytes));
}

void OnStatusMeasured(StatusLine& status, const SourceList& list, const Settings& settings)
{
    if (!status.measuring || !status.measuring->done.load())
        return;
    const std::unique_ptr<StatusMeasuring> measured = std::move(status.measuring);
    measured->worker.join();
    KeepMeasures(status, measured->paths, measured->measures);
    UpdateStatusLine(status, list, settings);
}

void StopStatusLine(StatusLine& status)
{
    status.measuring.reset();
}
