/*
 * Loads a WebP file into memory and hands one frame of it to WIC readers as 32-bit BGRA pixels.
 * ReadWebpFile checks length and canvas before it commits memory, then CreateWebpSource moves the
 * result into a reference-counted WebpSource. Decoding waits for CopyPixels, which either decodes
 * straight into the reader's buffer or goes through KeepPicture and copies rows from the picture
 * kept there. Once KeepPicture has decoded, the compressed bytes are gone, so later reads depend
 * on the kept picture or the kept failure.
 */
#include "imaging/webp_source.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "platform/handles.h"
#include "platform/long_path.h"

namespace {

// More than any picture within the pixel budget compresses to; a larger file is
// refused before it is read.
constexpr uint64_t kMaxWebpFileBytes = 1ull << 30;
// Enough for the header of a still without alpha and of any animation.
constexpr DWORD kWebpFrontBytes = 4096;

// ReadFile reports success at the end of a file with fewer bytes than asked, so the count is
// compared too.
bool ReadBytes(HANDLE file, uint8_t* bytes, DWORD count)
{
    DWORD read = 0;
    return ReadFile(file, bytes, count, &read, nullptr) && read == count;
}

HRESULT LastError()
{
    // A short read may leave no error set; converting 0 would give S_OK and turn the failure into
    // a success.
    const DWORD error = GetLastError();
    return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT CheckCanvas(const WebpHeader& header, uint64_t maxPixels)
{
    // Widened before multiplying: in 32 bits 65536 x 65536 would wrap to 0 and pass any budget.
    return uint64_t(header.width) * header.height > maxPixels ? WINCODEC_ERR_IMAGESIZEOUTOFRANGE
                                                               : S_OK;
}

class WebpSource final : public IWICBitmapSource {
public:
    WebpSource(WebpFile&& file, UINT frameIndex, UINT width, UINT height)
        : file_(std::move(file)), frameIndex_(frameIndex), width_(width), height_(height)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (id != IID_IUnknown && id != IID_IWICBitmapSource) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IWICBitmapSource*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        // The count is returned from the local, since the member is gone once the object deletes
        // itself.
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override
    {
        if (!width || !height)
            return E_INVALIDARG;
        *width = width_;
        *height = height_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        *format = GUID_WICPixelFormat32bppBGRA;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override
    {
        if (!dpiX || !dpiY)
            return E_INVALIDARG;
        *dpiX = 96.0;
        *dpiY = 96.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override
    {
        return WINCODEC_ERR_PALETTEUNAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* asked, UINT stride, UINT bufferSize,
                                         BYTE* buffer) override;

private:
    HRESULT Decode(uint8_t* pixels, size_t stride)
    {
        const WebpResult result = DecodeWebpFrame(file_.bytes.data(), file_.bytes.size(),
                                                  frameIndex_, width_, height_, pixels, stride);
        return WebpResultCode(result);
    }
    HRESULT KeepPicture();

    // Starts at 1: that reference belongs to whoever receives the new source, and their Release
    // ends it.
    std::atomic<ULONG> references_{1};
    WebpFile file_;
    UINT frameIndex_;
    UINT width_;
    UINT height_;
    std::vector<uint8_t> picture_;   // once read in parts
    HRESULT failure_ = S_OK;         // of the kept decode
};

HRESULT WebpSource::KeepPicture()
{
    // A second call returns the first decode's outcome, good or bad, without decoding again.
    if (!picture_.empty() || FAILED(failure_))
        return failure_;
    try {
        // Running out of memory here is not stored in failure_ and the file's bytes stay, so a
        // later read can try again.
        picture_.resize(size_t(width_) * height_ * 4);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    failure_ = Decode(picture_.data(), size_t(width_) * 4);
    // Assigning a new vector frees the memory, which clear() would keep.
    if (FAILED(failure_))
        picture_ = std::vector<uint8_t>();
    // The file's bytes are not needed again.
    file_.bytes = std::vector<uint8_t>();
    return failure_;
}

HRESULT WebpSource::CopyPixels(const WICRect* asked, UINT stride, UINT bufferSize, BYTE* buffer)
{
    const WICRect whole = {0, 0, INT(width_), INT(height_)};
    const WICRect rect = asked ? *asked : whole;
    // Both terms are non-negative INTs by now, so their sum as UINT cannot wrap.
    if (!buffer || rect.X < 0 || rect.Y < 0 || rect.Width < 0 || rect.Height < 0 ||
        UINT(rect.X) + UINT(rect.Width) > width_ || UINT(rect.Y) + UINT(rect.Height) > height_)
        return E_INVALIDARG;
    // Must precede the size check: a height of 0 would make rect.Height - 1 negative and the
    // unsigned product huge.
    if (rect.Width == 0 || rect.Height == 0)
        return S_OK;
    const uint64_t rowBytes = uint64_t(rect.Width) * 4;
    // The last row needs no padding after it: 10 x 3 pixels at stride 64 need 64 * 2 + 40 = 168
    // bytes, not 192.
    if (stride < rowBytes || uint64_t(stride) * (rect.Height - 1) + rowBytes > bufferSize)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    // Being whole is not enough to decode directly: after a read in parts the picture is copied
    // from memory, and after a failed kept decode the stored reason is returned.
    const bool wholePicture = rect.X == 0 && rect.Y == 0 && UINT(rect.Width) == width_ &&
                              UINT(rect.Height) == height_;
    // libwebp takes a stride as an int: a larger one would be read as negative, rows
    // written before the buffer.
    if (wholePicture && stride <= UINT(INT_MAX) && picture_.empty() && SUCCEEDED(failure_) &&
        !file_.bytes.empty())
        return Decode(buffer, stride);
    const HRESULT status = KeepPicture();
    if (FAILED(status))
        return status;
    // The kept picture has no row padding. At width 100, a rectangle at X 10, Y 5 starts at byte 5
    // * 400 + 40 = 2040.
    const size_t pictureStride = size_t(width_) * 4;
    for (INT y = 0; y < rect.Height; ++y)
        std::memcpy(buffer + size_t(y) * stride,
                    picture_.data() + size_t(rect.Y + y) * pictureStride + size_t(rect.X) * 4,
                    size_t(rowBytes));
    return S_OK;
}

}  // namespace

HRESULT WebpResultCode(WebpResult result)
{
    switch (result) {
    case WebpResult::ok:
        return S_OK;
    case WebpResult::notWebp:
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    case WebpResult::truncated:
        return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    case WebpResult::badHeader:
        return WINCODEC_ERR_BADHEADER;
    case WebpResult::badData:
        return WINCODEC_ERR_BADIMAGE;
    case WebpResult::unsupported:
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    case WebpResult::frameMissing:
        return WINCODEC_ERR_FRAMEMISSING;
    case WebpResult::outOfMemory:
        return E_OUTOFMEMORY;
    }
    // Reached only by a value outside the cases; without a default label, compilers can warn when
    // a new result is left out.
    return E_FAIL;
}

HRESULT ReadWebpFile(const wchar_t* path, uint64_t maxPixels, WebpFile& webp)
{
    // Emptied first, so a failed call cannot leave the previous file's bytes behind.
    webp = WebpFile();
    const FileHandle file(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size))
        return LastError();
    uint8_t front[kWebpFrontBytes];
    // The minimum is taken in 64 bits before narrowing; a file of exactly 4 GiB would otherwise
    // narrow to 0.
    const DWORD frontLength = DWORD(std::min<LONGLONG>(size.QuadPart, kWebpFrontBytes));
    if (!ReadBytes(file.get(), front, frontLength))
        return LastError();
    const uint64_t length = WebpFileLength(front, frontLength);
    if (length == 0)
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    if (length > uint64_t(size.QuadPart))
        return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    // A canvas past the budget is refused before the rest is read or a pixel decoded.
    const WebpResult frontHeader = ReadWebpHeader(front, frontLength, webp.header);
    if (frontHeader == WebpResult::ok && FAILED(CheckCanvas(webp.header, maxPixels)))
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    // Truncated is let through, as the header may merely run past the front; it is parsed again
    // from the whole file below.
    if (frontHeader != WebpResult::ok && frontHeader != WebpResult::truncated)
        return WebpResultCode(frontHeader);
    // This limit also keeps the DWORD conversion of the remaining length exact.
    if (length > kMaxWebpFileBytes)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    try {
        webp.bytes.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The stated length can be shorter than the front: of 5000 bytes stating 3000, 3000 are copied
    // and 0 read. With 10000 stated, 4096 are copied and 5904 read on from the file's current
    // position.
    const DWORD frontUsed = DWORD(std::min<uint64_t>(frontLength, length));
    std::memcpy(webp.bytes.data(), front, frontUsed);
    if (!ReadBytes(file.get(), webp.bytes.data() + frontUsed, DWORD(length - frontUsed)))
        return LastError();
    const WebpResult header = ReadWebpHeader(webp.bytes.data(), webp.bytes.size(), webp.header);
    if (header != WebpResult::ok)
        return WebpResultCode(header);
    // Repeated because a front with a truncated header never had its canvas checked.
    return CheckCanvas(webp.header, maxPixels);
}

// When the allocation fails no constructor runs, so file keeps its contents and *source is null.
HRESULT CreateWebpSource(WebpFile&& file, UINT frameIndex, UINT width, UINT height,
                         IWICBitmapSource** source)
{
    *source = new (std::nothrow) WebpSource(std::move(file), frameIndex, width, height);
    return *source ? S_OK : E_OUTOFMEMORY;
}

// For 1000 x 1000 pixels: 8,000,000 when animated, whatever the other flags; 5,000,000 for a
// lossless still with alpha; 1,000,000 for a lossy one with alpha; 0 for a lossy one without.
uint64_t WebpDecodeBytes(const WebpHeader& header)
{
    const uint64_t pixels = uint64_t(header.width) * header.height;
    if (header.animated)
        return pixels * 8;
    return (header.lossless ? pixels * 4 : 0) + (header.alpha ? pixels : 0);
}
