#include "app/taken_time.h"

bool ReadTakenTime(const std::wstring&, uint64_t*)
{
    return false;
}
