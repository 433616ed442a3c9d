/*
 * Presents an IStream with up to eight of its bytes replaced. Each read asks the inner stream
 * where it stands, lets it fill the caller's buffer, then copies the replacement over whatever
 * part of that buffer falls in the patched range. No position is kept here: seeks move the inner
 * stream itself, so anyone else using it shares the position. Write and SetSize are refused.
 */
#include "imaging/patched_stream.h"

#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <new>

using Microsoft::WRL::ComPtr;

namespace {

// The COM object behind CreatePatchedStream: reads and seeks go to the inner stream,
// and what a read brings from the patched range is overwritten on its way out.
class PatchedStream final : public IStream {
public:
    // Copies the bytes, so the caller's array need not outlive the call. size must be at most 8,
    // the length of bytes_; CreatePatchedStream checks that.
    PatchedStream(IStream* inner, uint64_t position, const unsigned char* bytes, size_t size)
        : inner_(inner), position_(position), size_(size)
    {
        std::memcpy(bytes_, bytes, size);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (id != IID_IUnknown && id != IID_ISequentialStream && id != IID_IStream) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        // left is a local, so nothing of the object is touched after the delete.
        return ULONG(left);
    }

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override
    {
        ULARGE_INTEGER start = {};
        // Asked before the read, which moves the position; a zero move from the current place only
        // reports it.
        HRESULT status = inner_->Seek({}, STREAM_SEEK_CUR, &start);
        ULONG got = 0;
        if (SUCCEEDED(status))
            status = inner_->Read(buffer, size, &got);
        if (read)
            *read = got;
        if (FAILED(status))
            return status;
        // The part of [start, start + got) that overlaps the patched range.
        const uint64_t from = std::max<uint64_t>(start.QuadPart, position_);
        const uint64_t to = std::min<uint64_t>(start.QuadPart + got, position_ + size_);
        // With 4 bytes patched at 100, a read of 10 from 96 gives from 100 and to 104, so all four
        // land at buffer + 4; a read from 102 starts at bytes_ + 2. A read outside the range
        // leaves from >= to.
        if (from < to)
            std::memcpy(static_cast<unsigned char*>(buffer) + (from - start.QuadPart),
                        bytes_ + (from - position_), size_t(to - from));
        // Passes on the inner success code, which may be S_FALSE for a short read.
        return status;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override
    {
        if (written)
            *written = 0;
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        return inner_->Seek(move, origin, position);
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override
    {
        // Handing this to the inner stream would copy the bytes unpatched.
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* statistics, DWORD flag) override
    {
        // Bytes are replaced, never added, so the inner size holds here too.
        return inner_->Stat(statistics, flag);
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** stream) override
    {
        if (stream)
            *stream = nullptr;
        return E_NOTIMPL;
    }

private:
    ~PatchedStream() = default;

    // Starts at the creator's own reference, which CreatePatchedStream hands over without an
    // AddRef.
    LONG references_ = 1;
    ComPtr<IStream> inner_;
    uint64_t position_;
    unsigned char bytes_[8] = {};
    size_t size_;
};

}  // namespace

HRESULT CreatePatchedStream(IStream* inner, uint64_t position, const unsigned char* bytes,
                            size_t size, IStream** stream)
{
    if (!inner || !stream || size > 8 || (size > 0 && !bytes))
        return E_INVALIDARG;
    *stream = new (std::nothrow) PatchedStream(inner, position, bytes, size);
    return *stream ? S_OK : E_OUTOFMEMORY;
}
