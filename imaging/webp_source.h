#pragma once
// WebP files through libwebp behind WIC's bitmap source interface, so that every reader
// of an image source (the page encoders, the preview, the thumbnail) takes them as it
// takes the platform's formats: the platform has no WebP decoder of its own on Wine,
// and on Windows only with codecs that may not be installed.
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <vector>

#include "imaging/webp_decoder.h"

// A WebP file read whole, with its header.
struct WebpFile {
    std::vector<uint8_t> bytes;
    WebpHeader header;
};

// Reads the WebP file at path (of any length) into file, up to the length its RIFF
// header states. WINCODEC_ERR_UNKNOWNIMAGEFORMAT when it is no WebP (another decoder's
// file); WINCODEC_ERR_IMAGESIZEOUTOFRANGE when its canvas has more than maxPixels
// pixels, told from its front before the rest is read; HRESULT_FROM_WIN32
// (ERROR_HANDLE_EOF) when the file is shorter than it states; WINCODEC_ERR_BADHEADER
// when its header is not a WebP's; the system's reason when it cannot be read.
HRESULT ReadWebpFile(const wchar_t* path, uint64_t maxPixels, WebpFile& file);

// The HRESULT that names a libwebp decode's result (S_OK for ok).
HRESULT WebpResultCode(WebpResult result);

// A source giving frame frameIndex of file as 32-bit BGRA at width x height, which must
// be the canvas size unless WebpDecodeScales(file.header). Nothing is decoded until
// pixels are first asked for: a read of the whole picture in one call decodes straight
// into the reader's buffer; a read in parts decodes the whole once and keeps it. A
// failed decode fails every read with its reason. The caller releases the source.
HRESULT CreateWebpSource(WebpFile&& file, UINT frameIndex, UINT width, UINT height,
                         IWICBitmapSource** source);

// Bytes libwebp holds beside the pixels it writes while it decodes file's frame: the
// whole picture of a lossless still, the alpha plane, an animation's two canvases.
uint64_t WebpDecodeBytes(const WebpHeader& header);
