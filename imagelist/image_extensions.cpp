#include "imagelist/image_extensions.h"

#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <mutex>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

using Extensions = std::vector<std::wstring>;

// Splits a codec's list such as ".jpeg,.jpe,.jpg,.jfif,.exif" into extensions. Some
// codecs (Wine's among them) separate them with semicolons instead.
void AddExtensions(const std::wstring& list, Extensions& extensions)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find_first_of(L",;", start);
        if (end == std::wstring::npos)
            end = list.size();
        std::wstring extension = list.substr(start, end - start);
        const size_t first = extension.find_first_not_of(L' ');
        const size_t last = extension.find_last_not_of(L' ');
        if (first != std::wstring::npos)
            extensions.push_back(extension.substr(first, last - first + 1));
        start = end + 1;
    }
}

void AddCodecExtensions(IUnknown* component, Extensions& extensions)
{
    ComPtr<IWICBitmapCodecInfo> codec;
    if (FAILED(component->QueryInterface(IID_PPV_ARGS(&codec))))
        return;
    UINT length = 0;
    if (FAILED(codec->GetFileExtensions(0, nullptr, &length)) || length == 0)
        return;
    std::vector<wchar_t> buffer(length, L'\0');
    if (FAILED(codec->GetFileExtensions(length, buffer.data(), &length)))
        return;
    AddExtensions(std::wstring(buffer.data()), extensions);
}

Extensions QueryDecoderExtensions()
{
    Extensions extensions;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))))
        return extensions;
    ComPtr<IEnumUnknown> components;
    if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault,
                                                  &components)))
        return extensions;
    for (;;) {
        ComPtr<IUnknown> component;
        ULONG fetched = 0;
        if (components->Next(1, &component, &fetched) != S_OK || fetched != 1)
            break;
        AddCodecExtensions(component.Get(), extensions);
    }
    return extensions;
}

// Walks run on worker threads as well as on the UI thread: the list is made once, under
// a lock, and only read after that. A query that finds nothing is tried again. Null
// while none is known.
const Extensions* DecoderExtensions()
{
    static std::mutex lock;
    static Extensions extensions;
    const std::lock_guard<std::mutex> guard(lock);
    if (extensions.empty())
        extensions = QueryDecoderExtensions();
    return extensions.empty() ? nullptr : &extensions;
}

}  // namespace

bool HasImageExtension(const wchar_t* fileName)
{
    const wchar_t* extension = PathFindExtensionW(fileName);
    // libwebp decodes these wherever the program runs, whatever the codecs installed.
    if (CompareStringOrdinal(extension, -1, L".webp", -1, TRUE) == CSTR_EQUAL)
        return true;
    const Extensions* extensions = DecoderExtensions();
    if (!extensions)
        return true;
    if (*extension == L'\0')
        return false;
    for (const std::wstring& known : *extensions) {
        if (CompareStringOrdinal(extension, -1, known.c_str(), -1, TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}
