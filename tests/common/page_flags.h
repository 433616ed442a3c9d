#pragma once
// Settings with the named page flags on, every other one off, and quality:
// PageFlags({&Settings::landscape, &Settings::margin}, 75).
#include <initializer_list>

#include "settings/settings_types.h"

inline Settings PageFlags(std::initializer_list<bool Settings::*> on, int quality = 90)
{
    Settings settings;
    settings.quality = quality;
    for (bool Settings::*flag : on)
        settings.*flag = true;
    return settings;
}
