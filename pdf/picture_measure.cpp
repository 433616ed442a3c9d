/*
 * Fills a PictureMeasure in one of two ways: a JPEG through the writer's header walk, or an image
 * through WIC, with its orientation and resolution then read from the file by path. Both write to
 * measure only once the file has been accepted, so a failure leaves the caller's values alone.
 */
#include "pdf/picture_measure.h"

#include <vector>

#include "imaging/image_decode.h"
#include "imaging/image_transform.h"
#include "pdf/jpeg_data.h"
#include "pdfwriter/exif_reader.h"
#include "pdfwriter/jpeg_reader.h"

bool MeasureJpegFile(const wchar_t* path, PictureMeasure& measure)
{
    FPDF_FILEACCESS access{};
    const JpegStream stream = OpenJpegData(path, access);
    std::vector<unsigned char> header;
    JpegInfo info;
    if (!stream || !ReadJpegHeader(access, header, info))
        return false;
    measure.width = UINT(info.width);
    measure.height = UINT(info.height);
    // Both readers work on the bytes the walk left in header, so the file is not read again.
    measure.orientation = ReadJpegOrientation(header.data(), header.size());
    measure.resolution = ReadImageResolution(header.data(), header.size());
    return true;
}

bool MeasureImageFile(IWICImagingFactory* factory, const wchar_t* path, PictureMeasure& measure)
{
    ImageSource image;
    if (!factory || FAILED(OpenImageSource(factory, path, kFullSizeDecode, image)))
        return false;
    measure.width = image.own.width;
    measure.height = image.own.height;
    measure.orientation = ReadImageFileOrientation(path);
    measure.resolution = ReadFileResolution(path, 0);
    return true;
}

ImageResolution ReadFileResolution(const wchar_t* path, unsigned frameIndex)
{
    FPDF_FILEACCESS access{};
    // access reads through stream, which therefore has to stay open until ReadImageResolution
    // returns.
    const JpegStream stream = OpenJpegData(path, access);
    if (!stream)
        return {};
    return ReadImageResolution(access, frameIndex);
}
