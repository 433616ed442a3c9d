// The area-averaging scaler against the definition of an area average, on sizes that
// divide evenly, that do not, that keep one side, and on extreme reductions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/pixel_scaler.h"

namespace {

using Pixels = std::vector<uint8_t>;

Pixels RandomPixels(uint32_t width, uint32_t height, unsigned start)
{
    std::mt19937 random(start);
    Pixels pixels(size_t(width) * height * 4);
    for (uint8_t& byte : pixels)
        byte = uint8_t(random());
    return pixels;
}

// The whole target, as the scaler gives it row by row; fails the test if it gives
// other than one row for each target row.
Pixels Scale(const Pixels& source, uint32_t sourceWidth, uint32_t sourceHeight,
             uint32_t targetWidth, uint32_t targetHeight)
{
    PixelScaler scaler;
    EXPECT_TRUE(StartPixelScaler(scaler, sourceWidth, sourceHeight, targetWidth, targetHeight));
    Pixels target(size_t(targetWidth) * targetHeight * 4);
    uint32_t rows = 0;
    for (uint32_t y = 0; y < sourceHeight; ++y) {
        uint8_t* out = target.data() + size_t(std::min(rows, targetHeight - 1)) * targetWidth * 4;
        if (AddSourceRow(scaler, source.data() + size_t(y) * sourceWidth * 4, out))
            ++rows;
    }
    EXPECT_EQ(rows, targetHeight);
    // Rows past the source's last change nothing.
    Pixels spare(size_t(targetWidth) * 4);
    EXPECT_FALSE(AddSourceRow(scaler, source.data(), spare.data()));
    return target;
}

// The part of source pixel [index, index + 1) that target pixel number `at` covers,
// a target pixel being ratio source pixels long.
double Overlap(uint32_t index, uint32_t at, double ratio)
{
    const double low = std::max<double>(index, at * ratio);
    const double high = std::min<double>(index + 1.0, (at + 1) * ratio);
    return high > low ? high - low : 0.0;
}

// The mean of the source area under each target pixel, straight from the definition.
double AreaMean(const Pixels& source, uint32_t sourceWidth, uint32_t sourceHeight,
                uint32_t targetWidth, uint32_t targetHeight, uint32_t x, uint32_t y, int channel)
{
    const double xRatio = double(sourceWidth) / targetWidth;
    const double yRatio = double(sourceHeight) / targetHeight;
    double sum = 0.0;
    for (uint32_t row = uint32_t(y * yRatio); row < sourceHeight && row < (y + 1) * yRatio; ++row) {
        for (uint32_t column = uint32_t(x * xRatio); column < sourceWidth && column < (x + 1) * xRatio;
             ++column) {
            sum += Overlap(column, x, xRatio) * Overlap(row, y, yRatio) *
                   source[(size_t(row) * sourceWidth + column) * 4 + channel];
        }
    }
    return sum / (xRatio * yRatio);
}

struct SizeCase {
    uint32_t sourceWidth, sourceHeight, targetWidth, targetHeight;
};

const SizeCase sizeCases[] = {
    {8, 6, 4, 3},       // halves
    {9, 9, 3, 3},       // thirds
    {10, 7, 3, 2},      // pixels split between target pixels both ways
    {31, 17, 13, 11},   // sides with no common factor
    {40, 30, 40, 11},   // one side kept
    {23, 29, 7, 29},    // the other kept
    {12, 12, 12, 12},   // nothing to do
    {200, 3, 1, 1},     // everything into one pixel
    {1, 500, 1, 3},
    {125, 94, 62, 47},  // a photo's aspect, by a little more than 2
};

TEST(PixelScaler, GivesTheAreaMeanOfEveryTargetPixel)
{
    for (const SizeCase& c : sizeCases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to "
                                        << c.targetWidth << "x" << c.targetHeight);
        const Pixels source = RandomPixels(c.sourceWidth, c.sourceHeight, c.sourceWidth * 131 + c.targetHeight);
        const Pixels target = Scale(source, c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight);
        int worst = 0;
        for (uint32_t y = 0; y < c.targetHeight; ++y) {
            for (uint32_t x = 0; x < c.targetWidth; ++x) {
                const uint8_t* pixel = &target[(size_t(y) * c.targetWidth + x) * 4];
                for (int channel = 0; channel < 3; ++channel) {
                    const double mean = AreaMean(source, c.sourceWidth, c.sourceHeight,
                                                 c.targetWidth, c.targetHeight, x, y, channel);
                    worst = std::max(worst, int(std::lround(std::fabs(pixel[channel] - mean) * 1000)));
                }
                ASSERT_EQ(pixel[3], 255);
            }
        }
        // Rounded to the nearest value: never more than half a step away.
        EXPECT_LE(worst, 500);
    }
}

TEST(PixelScaler, KeepsAPictureOfItsOwnSizeAsItIs)
{
    const Pixels source = RandomPixels(17, 5, 3);
    const Pixels target = Scale(source, 17, 5, 17, 5);
    for (size_t index = 0; index < source.size(); ++index)
        ASSERT_EQ(target[index], index % 4 == 3 ? 255 : source[index]) << index;
}

// A plain colour stays exactly that colour however the pixels are split: white stays
// white, black black, at any reduction.
TEST(PixelScaler, KeepsAPlainColourExact)
{
    for (const uint8_t value : {uint8_t(0), uint8_t(17), uint8_t(254), uint8_t(255)}) {
        const Pixels source(size_t(997) * 13 * 4, value);
        for (const SizeCase& c : {SizeCase{997, 13, 331, 5}, SizeCase{997, 13, 1, 1},
                                  SizeCase{997, 13, 996, 12}}) {
            const Pixels target = Scale(source, c.sourceWidth, c.sourceHeight, c.targetWidth,
                                        c.targetHeight);
            for (size_t index = 0; index < target.size(); ++index)
                ASSERT_EQ(target[index], index % 4 == 3 ? 255 : value) << int(value) << " at " << index;
        }
    }
}

// A reduction by a hundred thousand still weighs every source row the same: half black
// and half white is mid grey, not whichever half came last.
TEST(PixelScaler, AveragesAnExtremeReductionEvenly)
{
    const uint32_t height = 100000;
    Pixels source(size_t(height) * 4, 0);
    std::fill(source.begin() + source.size() / 2, source.end(), uint8_t(255));
    const Pixels target = Scale(source, 1, height, 1, 1);
    EXPECT_EQ(target[0], 128);   // 127.5, rounded up
    EXPECT_EQ(target[1], 128);
}

TEST(PixelScaler, RefusesSizesItCannotScaleTo)
{
    const SizeCase refused[] = {
        {10, 10, 0, 5}, {10, 10, 5, 0}, {10, 10, 11, 5}, {10, 10, 5, 11}, {0, 0, 0, 0},
    };
    for (const SizeCase& c : refused) {
        PixelScaler scaler;
        EXPECT_FALSE(StartPixelScaler(scaler, c.sourceWidth, c.sourceHeight, c.targetWidth,
                                      c.targetHeight));
        uint8_t row[64] = {};
        EXPECT_FALSE(AddSourceRow(scaler, row, row));
    }
    // The largest sides are accepted arithmetically; only memory could refuse them.
    EXPECT_EQ(PixelRowBytes(0xFFFFFFFFu), sizeof(size_t) > 4 ? size_t(0xFFFFFFFFu) * 4 : 0);
}

}  // namespace
