#pragma once
// The benches' common measure: one full platform decode of a file, the unit their
// ratios are given in.
#include <string>

#include "bench/bench_clock.h"
#include "imaging/image_decode.h"

// Seconds one full WIC decode of the file at path takes, the bitmap deleted after.
inline double FullDecodeTime(const std::wstring& path)
{
    const double start = Now();
    DeleteObject(DecodeImageFile(path.c_str()));
    return Now() - start;
}
