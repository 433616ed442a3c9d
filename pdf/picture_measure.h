#pragma once
// What the assembly will find of a file's picture before it decodes anything: its size,
// its EXIF tag and the resolution it states, read as the assembly reads them.
#include <windows.h>
#include <wincodec.h>

#include "pdfwriter/resolution_reader.h"

struct PictureMeasure {
    UINT width = 0;              // as stored, before any turn; 0 when the file gives none
    UINT height = 0;
    int orientation = 1;         // the EXIF tag, 1 to 8
    ImageResolution resolution;  // along the stored rows (x) and columns (y)
};

// The JPEG file at path (of any length) measured by the writer's header walk, which reads
// its first blocks only: false, measure untouched, when the walk refuses it.
bool MeasureJpegFile(const wchar_t* path, PictureMeasure& measure);

// Any image file at path, measured by its first frame as WIC opens it (factory may be
// null), with the tag a JPEG under another name carries and the resolution its header
// states: false, measure untouched, when WIC does not open it.
bool MeasureImageFile(IWICImagingFactory* factory, const wchar_t* path, PictureMeasure& measure);

// The resolution that page frameIndex of the file at path states; not stated when the
// file does not open or states none.
ImageResolution ReadFileResolution(const wchar_t* path, unsigned frameIndex);
