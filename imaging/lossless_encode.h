#pragma once
// Lossless page images: decoded pixels, composed on white, written as the writer's
// Flate image data in the smallest exact form (pdfwriter/lossless_image.h).
#include <windows.h>

#include "imaging/image_strips.h"
#include "imaging/jpeg_encoder.h"
#include "pdfwriter/pdf_writer.h"

// Writes width x height rows that readStrip gives, as WriteJpegFromStrips's reader gives
// them (composed on white), in strips of at most kImageStripRows, called with context, as
// Flate image data at dataPath (any length; replaced if it exists), and their form into
// *form. The rows are read twice from the top, once to find the form (a photo's first
// strip already settles it) and once to encode, so the reader must give them again when
// asked for row 0 anew. S_OK only when every strip was read and the data are complete;
// otherwise the failed step's result (E_INVALIDARG for no reader or no pixels), and
// dataPath may hold a partial file, which the caller removes.
HRESULT WriteLosslessFromStrips(const wchar_t* dataPath, UINT width, UINT height,
                                JpegStripReader readStrip, void* context, FPDF_FLATEFORM* form);

// The same with any callable taking (UINT top, UINT rows, const BYTE*& pixels, size_t&
// stride) and returning an HRESULT, such as a lambda.
template <typename ReadStrip>
HRESULT WriteLosslessFromStrips(const wchar_t* dataPath, UINT width, UINT height,
                                ReadStrip& readStrip, FPDF_FLATEFORM* form)
{
    return WriteLosslessFromStrips(
        dataPath, width, height,
        [](void* context, UINT top, UINT rows, const BYTE** pixels, size_t* stride) {
            return (*static_cast<ReadStrip*>(context))(top, rows, *pixels, *stride);
        },
        &readStrip, form);
}
