#include "imaging/pixel_scaler.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

constexpr size_t kChannels = 3;

// Spreads a source row over the target's columns: each column receives every source
// pixel it covers, times the units of it that it covers. A source pixel is never longer
// than a column, so it lies in one column or across the boundary of two.
void SpreadRow(const PixelScaler& scaler, const uint8_t* source, double* spread)
{
    const uint64_t pixelUnits = scaler.targetWidth;
    const uint64_t columnUnits = scaler.sourceWidth;
    std::fill(spread, spread + kChannels * scaler.targetWidth, 0.0);
    double* column = spread;
    uint64_t position = 0;
    uint64_t boundary = columnUnits;
    for (uint32_t x = 0; x < scaler.sourceWidth; ++x, source += 4) {
        const uint64_t end = position + pixelUnits;
        if (end <= boundary) {
            const double units = double(pixelUnits);
            column[0] += units * source[0];
            column[1] += units * source[1];
            column[2] += units * source[2];
            if (end == boundary) {
                column += kChannels;
                boundary += columnUnits;
            }
        } else {
            const double first = double(boundary - position);
            const double second = double(end - boundary);
            column[0] += first * source[0];
            column[1] += first * source[1];
            column[2] += first * source[2];
            column += kChannels;
            column[0] += second * source[0];
            column[1] += second * source[1];
            column[2] += second * source[2];
            boundary += columnUnits;
        }
        position = end;
    }
}

void AddScaled(std::vector<double>& sum, const std::vector<double>& spread, double units)
{
    for (size_t index = 0; index < sum.size(); ++index)
        sum[index] += units * spread[index];
}

void SetScaled(std::vector<double>& sum, const std::vector<double>& spread, double units)
{
    for (size_t index = 0; index < sum.size(); ++index)
        sum[index] = units * spread[index];
}

// The completed sums as pixels: each divided by the units of area a target pixel has.
void WriteRow(const PixelScaler& scaler, const std::vector<double>& sums, uint8_t* target)
{
    const double perArea = 1.0 / (double(scaler.sourceWidth) * double(scaler.sourceHeight));
    const double* sum = sums.data();
    for (uint32_t x = 0; x < scaler.targetWidth; ++x, sum += kChannels, target += 4) {
        for (size_t channel = 0; channel < kChannels; ++channel) {
            const double value = sum[channel] * perArea + 0.5;
            target[channel] = value >= 255.0 ? 255 : uint8_t(value);
        }
        target[3] = 255;
    }
}

}  // namespace

size_t PixelRowBytes(uint32_t width)
{
    return width > SIZE_MAX / 4 ? 0 : size_t(width) * 4;
}

bool StartPixelScaler(PixelScaler& scaler, uint32_t sourceWidth, uint32_t sourceHeight,
                      uint32_t targetWidth, uint32_t targetHeight)
{
    scaler = PixelScaler();
    if (targetWidth == 0 || targetHeight == 0 || targetWidth > sourceWidth ||
        targetHeight > sourceHeight || targetWidth > SIZE_MAX / (kChannels * sizeof(double)))
        return false;
    try {
        scaler.spread.assign(kChannels * targetWidth, 0.0);
        scaler.current.assign(kChannels * targetWidth, 0.0);
        scaler.next.assign(kChannels * targetWidth, 0.0);
    } catch (const std::bad_alloc&) {
        scaler = PixelScaler();
        return false;
    } catch (const std::length_error&) {
        scaler = PixelScaler();
        return false;
    }
    scaler.sourceWidth = sourceWidth;
    scaler.sourceHeight = sourceHeight;
    scaler.targetWidth = targetWidth;
    scaler.targetHeight = targetHeight;
    return true;
}

bool AddSourceRow(PixelScaler& scaler, const uint8_t* source, uint8_t* target)
{
    if (scaler.sourceRow >= scaler.sourceHeight || scaler.targetRow >= scaler.targetHeight)
        return false;
    SpreadRow(scaler, source, scaler.spread.data());
    // The same units down the rows: a source row is targetHeight long, a target row
    // sourceHeight.
    const uint64_t start = uint64_t(scaler.sourceRow) * scaler.targetHeight;
    const uint64_t end = start + scaler.targetHeight;
    const uint64_t boundary = (uint64_t(scaler.targetRow) + 1) * scaler.sourceHeight;
    ++scaler.sourceRow;
    if (end < boundary) {
        AddScaled(scaler.current, scaler.spread, double(scaler.targetHeight));
        return false;
    }
    AddScaled(scaler.current, scaler.spread, double(boundary - start));
    SetScaled(scaler.next, scaler.spread, double(end - boundary));
    WriteRow(scaler, scaler.current, target);
    scaler.current.swap(scaler.next);
    ++scaler.targetRow;
    return true;
}
