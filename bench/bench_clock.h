#pragma once
// Timing for the benches, in this process.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "tests/common/test_windows.h"

// Seconds from an arbitrary start, from the performance counter.
inline double Now()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

// Dispatches this thread's messages as they come, for seconds.
inline void PumpFor(double seconds)
{
    const double end = Now() + seconds;
    while (Now() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
}

// The middle value (the upper one of an even count); values must not be empty.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
