// libFuzzer harness: arbitrary bytes as an image file whose resolution each reader
// reads through a file access, and the dispatching reader from memory too; the last
// byte picks the TIFF page. Aborts when a reader asks for bytes outside the file, the
// two ways disagree, a stated resolution lies outside the range, or a page size is not
// positive and finite; ASan and UBSan catch the rest. Build and run:
//   cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ && cmake --build build-fuzz
//   build-fuzz/resolution_reader_fuzz -max_len=4096 tests/pdfwriter/fixtures/resolution
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "fuzz/fuzz_file.h"
#include "pdfwriter/resolution_reader.h"

namespace {

void Check(const ImageResolution& resolution)
{
    if (!resolution.stated) {
        if (resolution.xDpi != 0.0 || resolution.yDpi != 0.0)
            std::abort();
        return;
    }
    for (const double dpi : {resolution.xDpi, resolution.yDpi}) {
        if (!(dpi >= kMinimumDpi && dpi <= kMaximumDpi))
            std::abort();
    }
    const PointSize size = ImagePointSize(65535, 1, resolution);
    if (!std::isfinite(size.width) || !(size.width > 0.0) || !(size.height > 0.0))
        std::abort();
}

bool Same(const ImageResolution& a, const ImageResolution& b)
{
    return a.stated == b.stated && a.xDpi == b.xDpi && a.yDpi == b.yDpi;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const unsigned frame = size > 0 ? data[size - 1] % 4 : 0;
    FuzzFile file{data, size};
    const FPDF_FILEACCESS access = FuzzFileAccess(file);
    Check(ReadJpegResolution(access));
    Check(ReadPngResolution(access));
    Check(ReadTiffResolution(access, frame));
    const ImageResolution any = ReadImageResolution(access, frame);
    Check(any);
    if (!Same(any, ReadImageResolution(data, size, frame)))
        std::abort();
    return 0;
}
