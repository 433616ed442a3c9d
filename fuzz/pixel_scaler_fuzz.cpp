// libFuzzer harness: arbitrary sizes and pixels through the area-averaging scaler.
// Input: bytes 0 to 3 the source's width and height and the target's (1 to 256 pixels a
// side; a target side past the source's must be refused), then B, G, R, A pixels,
// repeated as far as the source needs. Aborts when a refused size is taken or a good one
// refused, when the target rows do not come one for each, or when a target pixel lies
// outside the range of the source pixels it covers; ASan and UBSan catch the rest.
// Build and run: bash scripts/fuzz.sh [SECONDS]
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/pixel_scaler.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const uint32_t sourceWidth = 1 + data[0];
    const uint32_t sourceHeight = 1 + data[1];
    const uint32_t targetWidth = 1 + data[2];
    const uint32_t targetHeight = 1 + data[3];
    PixelScaler scaler;
    const bool started = StartPixelScaler(scaler, sourceWidth, sourceHeight, targetWidth, targetHeight);
    Check(started == (targetWidth <= sourceWidth && targetHeight <= sourceHeight));
    if (!started)
        return 0;
    std::vector<uint8_t> source(size_t(sourceWidth) * sourceHeight * 4);
    for (size_t index = 0; index < source.size(); ++index)
        source[index] = data[4 + index % (size - 4)];
    std::vector<uint8_t> target(size_t(targetWidth) * 4);
    uint32_t rows = 0;
    for (uint32_t y = 0; y < sourceHeight; ++y) {
        if (!AddSourceRow(scaler, &source[size_t(y) * sourceWidth * 4], target.data()))
            continue;
        ++rows;
        // A target pixel covers source rows and columns around its own place: it lies
        // between the least and the most of the source pixels there.
        const uint32_t top = uint32_t(uint64_t(rows - 1) * sourceHeight / targetHeight);
        for (uint32_t x = 0; x < targetWidth; ++x) {
            const uint32_t left = uint32_t(uint64_t(x) * sourceWidth / targetWidth);
            const uint32_t right = uint32_t((uint64_t(x + 1) * sourceWidth + targetWidth - 1) / targetWidth);
            for (int channel = 0; channel < 3; ++channel) {
                int least = 255, most = 0;
                for (uint32_t row = top; row <= y; ++row)
                    for (uint32_t column = left; column < right; ++column) {
                        const int value = source[(size_t(row) * sourceWidth + column) * 4 + channel];
                        least = std::min(least, value);
                        most = std::max(most, value);
                    }
                const int value = target[size_t(x) * 4 + channel];
                Check(value >= least && value <= most);
            }
            Check(target[size_t(x) * 4 + 3] == 255);
        }
    }
    Check(rows == targetHeight);
    return 0;
}
