#pragma once
// Lossless page images: decoded pixels, composed on white, written as the writer's
// Flate image data in the smallest exact form (pdfwriter/lossless_image.h).
#include <windows.h>
#include <wincodec.h>

#include "imaging/image_decode.h"
#include "imaging/jpeg_encoder.h"
#include "pdfwriter/pdf_writer.h"

// Writes frame frameIndex (0 the first) of the image file at path, scaled down to the limits as
// DecodeImageFile does and composed over white, as Flate image data at dataPath (any
// length; replaced if it exists), and its form into *form. Two passes over the
// decoder's rows, a strip at a time: one finds the form, the other encodes; a photo's
// first strip already settles its form. limits.reserve is asked for one strip;
// frameSize, when not null, receives the frame's own size; factory may be null. S_OK
// only when every strip was read and the data are complete; otherwise the failed
// step's result, and dataPath may hold a partial file, which the caller removes.
HRESULT EncodeLosslessFromImageFile(IWICImagingFactory* factory, const wchar_t* path,
                                    UINT frameIndex, const DecodeLimits& limits,
                                    FrameSize* frameSize, const wchar_t* dataPath,
                                    FPDF_FLATEFORM* form);

// The same for image, a 32-bit top-down DIB section already as it is to be shown
// (upright, on white). The image stays the caller's.
HRESULT EncodeLosslessFile(HBITMAP image, const wchar_t* dataPath, FPDF_FLATEFORM* form);

// The same for width x height rows that readStrip gives as WriteJpegFromStrips's reader
// gives them, in strips of at most kImageStripRows, called with context. The rows are read
// twice from the top, once to find the form and once to encode, so the reader must give
// them again when asked for row 0 anew. E_INVALIDARG for no reader or no pixels.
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
