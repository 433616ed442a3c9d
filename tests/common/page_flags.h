#pragma once
// Settings with the five page flags given in the order of the settings file.
#include "settings/settings_types.h"

inline Settings PageFlags(int size, int yoko, int yohaku, int ue, int noZoom)
{
    Settings settings;
    settings.size = size;
    settings.yoko = yoko;
    settings.yohaku = yohaku;
    settings.ue = ue;
    settings.noZoom = noZoom;
    return settings;
}
