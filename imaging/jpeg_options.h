#pragma once
// Internal to the imaging module: the JPEG encoder's quality option, kept apart so
// the value that reaches the encoder's option bag can be checked on its own.
#include <windows.h>
#include <ocidl.h>

// Writes "ImageQuality" (VT_R4, quality / 100 with quality clamped to 0..100) into
// the frame encoder's option bag. Returns the bag's result.
HRESULT WriteJpegQuality(IPropertyBag2* options, int quality);
