/*
 * Turns an image into Flate data on disk in two passes over one strip reader. The first feeds
 * strips to a classifier until the form is settled; the second starts at row 0 again and encodes
 * every row in that form. The encoder needs the form when it starts, so the passes cannot be
 * merged. A reader failure in either pass returns the reader's own status, a failed encode or
 * write E_FAIL.
 */
#include "imaging/lossless_encode.h"

#include "imaging/image_strips.h"
#include "pdfwriter/lossless_image.h"
#include "platform/handles.h"
#include "platform/long_path.h"

namespace {

constexpr UINT kStripRows = kImageStripRows;

// Looks at the rows readStrip gives (top, rows, first row's address, bytes from one row
// to the next) until the form is settled or the last row is seen.
template <typename ReadStrip>
HRESULT ClassifyImage(UINT width, UINT height, ReadStrip& readStrip, ImageClassifier& classifier)
{
    StartClassifying(classifier, width);
    for (UINT top = 0; top < height && !ClassificationSettled(classifier); top += kStripRows) {
        // The last strip takes what is left: a height of 2 * kStripRows + 5 gives two full strips
        // and one of 5 rows.
        const UINT rows = height - top < kStripRows ? height - top : kStripRows;
        const BYTE* pixels = nullptr;
        size_t stride = 0;
        const HRESULT status = readStrip(top, rows, pixels, stride);
        if (FAILED(status))
            return status;
        ClassifyRows(classifier, pixels, stride, rows);
    }
    return S_OK;
}

// The encoder's sink, nonzero for success. A short write counts as failure, and so does a size
// beyond a DWORD, since written can then never equal it.
int WriteToFile(void* param, const unsigned char* data, size_t size)
{
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(param), data, DWORD(size), &written, nullptr) &&
           written == size;
}

template <typename ReadStrip>
HRESULT WriteFlateImage(UINT width, UINT height, ReadStrip& readStrip, const wchar_t* dataPath,
                        FPDF_FLATEFORM* form)
{
    ImageClassifier classifier;
    HRESULT status = ClassifyImage(width, height, readStrip, classifier);
    if (FAILED(status))
        return status;
    *form = ClassifiedForm(classifier, height);
    // Opened only after classification, so a reader that fails in the first pass leaves an
    // existing file untouched.
    const FileHandle file(CreateFileW(ExtendedLengthPath(dataPath).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return HRESULT_FROM_WIN32(GetLastError());
    // Declared after file, so the encoder is destroyed before the handle it writes to.
    FlateImageEncoderPtr encoder =
        StartFlateEncoding(*form, WriteToFile, file.get(), FlateImageLevel(*form));
    if (!encoder)
        return E_OUTOFMEMORY;
    for (UINT top = 0; top < height; top += kStripRows) {
        const UINT rows = height - top < kStripRows ? height - top : kStripRows;
        const BYTE* pixels = nullptr;
        size_t stride = 0;
        status = readStrip(top, rows, pixels, stride);
        if (FAILED(status))
            return status;
        if (!EncodeFlateRows(*encoder, pixels, stride, rows))
            return E_FAIL;   // a disk that is full: the sink's write failed
    }
    return FinishFlateEncoding(*encoder) ? S_OK : E_FAIL;
}

}  // namespace

HRESULT WriteLosslessFromStrips(const wchar_t* dataPath, UINT width, UINT height,
                                JpegStripReader readStrip, void* context, FPDF_FLATEFORM* form)
{
    if (!readStrip || width == 0 || height == 0)
        return E_INVALIDARG;
    // Named, because WriteFlateImage takes it by non-const reference.
    auto read = [&](UINT top, UINT rows, const BYTE*& pixels, size_t& stride) {
        return readStrip(context, top, rows, &pixels, &stride);
    };
    return WriteFlateImage(width, height, read, dataPath, form);
}
