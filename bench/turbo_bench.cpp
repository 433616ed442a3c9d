// libjpeg-turbo against WIC on one large JPEG, in this process: a full WIC decode, the
// scaled decoder at 1, 1/2, 1/4 and 1/8, and a re-encode of the full picture by each
// encoder. Prints the median and the fastest of several runs of each, after one run
// that warms the file cache. Driven by bench/turbo_bench.sh.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "imaging/jpeg_encoder.h"
#include "imaging/jpeg_scaled_decoder.h"

namespace {

constexpr int kRuns = 7;

// Runs work once to warm up, then kRuns times; prints the median and fastest in ms.
template <typename Work>
void Time(const char* name, Work work)
{
    if (!work()) {
        std::printf("%-34s FAILED\n", name);
        return;
    }
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const double start = Now();
        work();
        times.push_back((Now() - start) * 1000);
    }
    std::printf("%-34s median %7.1f ms   fastest %7.1f ms\n", name, Median(times),
                *std::min_element(times.begin(), times.end()));
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: turbo_bench JPEG WORK_FOLDER\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const wchar_t* path = argv[1];
    const std::wstring work = argv[2];
    ScaledJpeg probe;
    if (FAILED(DecodeScaledJpeg(path, 1, 1, &probe))) {
        std::fprintf(stderr, "turbo_bench: cannot decode %ls\n", path);
        return 1;
    }
    DeleteObject(probe.bitmap);
    const UINT width = probe.fullWidth;
    const UINT height = probe.fullHeight;
    std::printf("%u x %u, %d runs each\n", width, height, kRuns);

    Time("WIC full decode", [&] {
        HBITMAP bitmap = DecodeImageFile(path);
        DeleteObject(bitmap);
        return bitmap != nullptr;
    });
    for (UINT denominator : {1u, 2u, 4u, 8u}) {
        char name[64];
        std::snprintf(name, sizeof name, "libjpeg-turbo decode 1/%u", denominator);
        const UINT boxWidth = (width + denominator - 1) / denominator;
        const UINT boxHeight = (height + denominator - 1) / denominator;
        Time(name, [&] {
            ScaledJpeg result;
            const HRESULT status = DecodeScaledJpeg(path, boxWidth, boxHeight, &result);
            DeleteObject(result.bitmap);
            return SUCCEEDED(status) && result.scaleDenominator == denominator;
        });
    }

    HBITMAP full = DecodeImageFile(path);
    DIBSECTION section = {};
    if (!GetTopDownSection(full, section))
        return 1;
    const std::wstring turboOut = work + L"\\turbo.jpg";
    const BYTE* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    const size_t stride = size_t(section.dsBm.bmWidthBytes);
    Time("libjpeg-turbo encode, quality 92", [&] {
        auto reader = [&](UINT top, UINT, const BYTE*& pixels, size_t& rowStride) {
            pixels = bits + size_t(top) * stride;
            rowStride = stride;
            return S_OK;
        };
        return SUCCEEDED(WriteJpegFromStrips(turboOut.c_str(), width, height, 92, reader));
    });
    DeleteObject(full);
    CoUninitialize();
    return 0;
}
