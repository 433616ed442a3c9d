#pragma once
// A picture scaled down to an exact size by area averaging: each new pixel is the mean
// of the source area it covers, partly covered source pixels counted by the part, as
// photo software reduces a picture (never by picking the nearest pixel). Rows go in top
// to bottom and come out as soon as they are complete, so the scaler holds two rows of
// sums (64 bytes a source pixel of a row) and never the picture. Portable C++17, std only.
#include <cstddef>
#include <cstdint>
#include <vector>

// Scaling state, for the functions below only. Sizes count in units where a source
// pixel is targetSize long and a target pixel sourceSize long, so that every weight is
// a whole number: the source rows' sums down a column are exact, and only the final
// division rounds.
struct PixelScaler {
    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    uint32_t sourceRow = 0;           // source rows taken
    uint32_t targetRow = 0;           // target rows completed
    std::vector<double> current;      // the source rows under the target row being made,
                                      // summed down each source column, 4 lanes a pixel
    std::vector<double> next;         // what the source rows already taken give the next one
};

// Prepares scaler for a source of sourceWidth x sourceHeight pixels and a target of
// targetWidth x targetHeight, each side at least 1 and no larger than the source's.
// False for any other sizes or when its rows of sums cannot be had; the scaler is then
// unusable.
bool StartPixelScaler(PixelScaler& scaler, uint32_t sourceWidth, uint32_t sourceHeight,
                      uint32_t targetWidth, uint32_t targetHeight);

// Adds the next source row, sourceWidth pixels of 4 bytes (blue, green, red and a fourth
// byte that is ignored). When it completes the next target row, writes that row into
// target, targetWidth pixels of 4 bytes whose fourth is 255, and returns true. Rows past
// the source's last are ignored.
bool AddSourceRow(PixelScaler& scaler, const uint8_t* source, uint8_t* target);

// Bytes of one row of width 4-byte pixels, or 0 when that is past what size_t holds.
size_t PixelRowBytes(uint32_t width);
