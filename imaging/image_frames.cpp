#include "imaging/image_frames.h"

#include <wrl/client.h>

#include <algorithm>

#include "imaging/file_access.h"
#include "imaging/image_decode.h"
#include "imaging/webp_source.h"
#include "pdfwriter/tiff_directories.h"

using Microsoft::WRL::ComPtr;

namespace {

// A file's frame count and container format as its decoder reports them; no frames
// when it does not open.
struct OpenedImage {
    UINT frameCount = 0;
    GUID containerFormat = {};
};

OpenedImage OpenImage(IWICImagingFactory* givenFactory, const wchar_t* path)
{
    OpenedImage image;
    WebpFile webp;
    const HRESULT read = ReadWebpFile(path, kDecodePixelBudget, webp);
    if (read != WINCODEC_ERR_UNKNOWNIMAGEFORMAT) {
        uint32_t frames = 0;
        if (SUCCEEDED(read) &&
            CountWebpFrames(webp.bytes.data(), webp.bytes.size(), frames) == WebpResult::ok)
            image.frameCount = frames;
        return image;
    }
    ComPtr<IWICImagingFactory> ownFactory;
    IWICImagingFactory* factory = nullptr;
    if (FAILED(UseImagingFactory(givenFactory, ownFactory, &factory)))
        return image;
    ComPtr<IWICBitmapDecoder> decoder;
    // Only the container is read here, not the frames' metadata.
    if (FAILED(CreateImageDecoder(factory, path, &decoder)))
        return image;
    UINT frameCount = 0;
    if (FAILED(decoder->GetFrameCount(&frameCount)) ||
        FAILED(decoder->GetContainerFormat(&image.containerFormat)))
        return image;
    image.frameCount = frameCount;
    return image;
}

}  // namespace

UINT CountImageFrames(IWICImagingFactory* factory, const wchar_t* path)
{
    return OpenImage(factory, path).frameCount;
}

UINT CountImagePages(IWICImagingFactory* factory, const wchar_t* path)
{
    const OpenedImage image = OpenImage(factory, path);
    if (image.frameCount == 0)
        return 0;
    if (image.containerFormat != GUID_ContainerFormatTiff)
        return 1;
    // Whatever a decoder counts past the pages the file holds (the walk's rule is ours,
    // a decoder's may be looser), only those are pages.
    FPDF_FILEACCESS access{};
    const FileHandle file = OpenFileAccess(path, access);
    const UINT walked = file ? CountTiffPages(access) : 0;
    return std::min(image.frameCount, walked);
}
