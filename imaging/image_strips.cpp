/*
 * Gives encoders rows of 32-bit pixels from two kinds of source. An image file is opened once,
 * which fixes the scaled size and allocates one strip buffer; each read then decodes into that
 * buffer, overwriting the rows before. A section needs no buffer: its reads only compute addresses
 * inside the bitmap, which must therefore stay alive.
 */
#include "imaging/image_strips.h"

#include <cstdint>
#include <new>

#include "imaging/dib_section.h"
#include "imaging/image_transform.h"

HRESULT OpenImageStrips(IWICImagingFactory* givenFactory, const wchar_t* path, UINT frameIndex,
                        const DecodeLimits& limits, ImageStrips& strips)
{
    IWICImagingFactory* factory = nullptr;
    HRESULT status = UseImagingFactory(givenFactory, strips.ownFactory, &factory);
    if (SUCCEEDED(status))
        status = OpenImageSource(factory, path, frameIndex, limits, strips.image);
    if (SUCCEEDED(status))
        status = strips.image.source->GetSize(&strips.width, &strips.height);
    if (FAILED(status))
        return status;
    // CopyPixels takes 32-bit sizes.
    const uint64_t stripSize = uint64_t(strips.width) * 4 * kImageStripRows;
    // A strip takes width x 256 bytes, so a width of 16,777,215 still passes and 16,777,216,
    // exactly 2^32 bytes, is refused.
    if (stripSize > UINT32_MAX)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    // Claimed before the buffer exists, since reserve may wait for room, and after the size check,
    // so a refused frame claims nothing.
    if (limits.reserve)
        limits.reserve(limits.reserveContext, stripSize + strips.image.heldReadInRows);
    try {
        strips.strip.resize(size_t(stripSize));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ReadImageStrip(ImageStrips& strips, UINT top, UINT rows, const BYTE*& pixels,
                       size_t& stride)
{
    stride = size_t(strips.width) * 4;
    pixels = strips.strip.data();
    const WICRect rect = {0, INT(top), INT(strips.width), INT(rows)};
    const HRESULT status = strips.image.source->CopyPixels(&rect, UINT(stride),
                                                           UINT(stride) * rows,
                                                           strips.strip.data());
    if (SUCCEEDED(status))
        ComposeRowsOnWhite(strips.strip.data(), stride, strips.width, rows);
    return status;
}

bool OpenSectionStrips(HBITMAP image, SectionStrips& strips)
{
    DIBSECTION section = {};
    if (!GetTopDownSection(image, section))
        return false;
    // GDI batches drawing calls; without the flush, bits could be read before pending ones reach
    // them.
    GdiFlush();
    strips.bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    strips.stride = size_t(section.dsBm.bmWidthBytes);
    strips.width = UINT(section.dsBm.bmWidth);
    strips.height = UINT(section.dsBm.bmHeight);
    return true;
}

HRESULT ReadSectionStrip(const SectionStrips& strips, UINT top, const BYTE*& pixels,
                         size_t& stride)
{
    pixels = strips.bits + size_t(top) * strips.stride;
    stride = strips.stride;
    return S_OK;
}
