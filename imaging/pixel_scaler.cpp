#include "imaging/pixel_scaler.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// The four bytes of a pixel are summed alike, the ignored fourth too: whole pixels at a
// time let the compiler use vector instructions.
constexpr size_t kLanes = 4;

// Adds units times the source row to sums, or sets sums to that.
void AddRow(std::vector<double>& sums, const uint8_t* source, double units)
{
    double* sum = sums.data();
    for (size_t index = 0; index < sums.size(); ++index)
        sum[index] += units * source[index];
}

void SetRow(std::vector<double>& sums, const uint8_t* source, double units)
{
    double* sum = sums.data();
    for (size_t index = 0; index < sums.size(); ++index)
        sum[index] = units * source[index];
}

void WritePixel(const double* sum, double perArea, uint8_t* target)
{
    for (size_t channel = 0; channel < 3; ++channel) {
        const double value = sum[channel] * perArea + 0.5;
        target[channel] = value >= 255.0 ? 255 : uint8_t(value);
    }
    target[3] = 255;
}

// Sums the completed row's source columns into the target's, each source pixel times
// the units of it that a target column covers, and writes the target row: each sum
// divided by the units of area a target pixel has. A source pixel is never longer than
// a target column, so it lies in one column or across the boundary of two.
void WriteRow(const PixelScaler& scaler, const std::vector<double>& sums, uint8_t* target)
{
    const double perArea = 1.0 / (double(scaler.sourceWidth) * double(scaler.sourceHeight));
    const uint64_t pixelUnits = scaler.targetWidth;
    const uint64_t columnUnits = scaler.sourceWidth;
    const double* source = sums.data();
    double column[kLanes] = {};
    uint64_t position = 0;
    uint64_t boundary = columnUnits;
    for (uint32_t x = 0; x < scaler.sourceWidth; ++x, source += kLanes) {
        const uint64_t end = position + pixelUnits;
        position = end;
        if (end < boundary) {
            for (size_t lane = 0; lane < kLanes; ++lane)
                column[lane] += double(pixelUnits) * source[lane];
            continue;
        }
        const double first = double(boundary - (end - pixelUnits));
        const double second = double(end - boundary);
        for (size_t lane = 0; lane < kLanes; ++lane)
            column[lane] += first * source[lane];
        WritePixel(column, perArea, target);
        target += 4;
        for (size_t lane = 0; lane < kLanes; ++lane)
            column[lane] = second * source[lane];
        boundary += columnUnits;
    }
}

}  // namespace

size_t PixelRowBytes(uint32_t width)
{
    const uint64_t bytes = uint64_t(width) * 4;
    return bytes > SIZE_MAX ? 0 : size_t(bytes);
}

bool StartPixelScaler(PixelScaler& scaler, uint32_t sourceWidth, uint32_t sourceHeight,
                      uint32_t targetWidth, uint32_t targetHeight)
{
    scaler = PixelScaler();
    if (targetWidth == 0 || targetHeight == 0 || targetWidth > sourceWidth ||
        targetHeight > sourceHeight ||
        uint64_t(sourceWidth) * kLanes * sizeof(double) > SIZE_MAX)
        return false;
    try {
        scaler.current.assign(kLanes * sourceWidth, 0.0);
        scaler.next.assign(kLanes * sourceWidth, 0.0);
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
    // Units in which a source row is targetHeight long and a target row sourceHeight.
    const uint64_t start = uint64_t(scaler.sourceRow) * scaler.targetHeight;
    const uint64_t end = start + scaler.targetHeight;
    const uint64_t boundary = (uint64_t(scaler.targetRow) + 1) * scaler.sourceHeight;
    ++scaler.sourceRow;
    if (end < boundary) {
        AddRow(scaler.current, source, double(scaler.targetHeight));
        return false;
    }
    AddRow(scaler.current, source, double(boundary - start));
    SetRow(scaler.next, source, double(end - boundary));
    WriteRow(scaler, scaler.current, target);
    scaler.current.swap(scaler.next);
    ++scaler.targetRow;
    return true;
}
