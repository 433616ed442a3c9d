/*
 * Lets Win32 file calls take paths of MAX_PATH characters or more, and joins, splits and probes
 * paths. ExtendedLengthPath resolves a long path through FullPath before prefixing it, and hands
 * back its input when that fails. CreateUniqueFile and IsReadOnlyFile convert only at the system
 * call, so the name returned to a caller carries no added prefix.
 */
#include "platform/long_path.h"

#include <windows.h>

#include <atomic>

#include "platform/handles.h"

namespace {

constexpr wchar_t ExtendedPrefix[] = L"\\\\?\\";
constexpr wchar_t ExtendedUncPrefix[] = L"\\\\?\\UNC\\";

bool StartsWith(const std::wstring& text, const wchar_t* start)
{
    return text.compare(0, wcslen(start), start) == 0;
}

}  // namespace

std::wstring FullPath(const std::wstring& path)
{
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    // The first call counts the terminating null, this one does not. A length of needed or more
    // means the result outgrew the buffer, as when the current directory changed in between.
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return {};
    full.resize(length);
    return full;
}

std::wstring ExtendedLengthPath(const std::wstring& path)
{
    if (path.size() < MAX_PATH || StartsWith(path, ExtendedPrefix))
        return path;
    // The prefix turns off the system's own handling of relative parts, dots and forward slashes,
    // so they must be resolved first.
    const std::wstring full = FullPath(path);
    // A device path (\\.\) is left to the system as it is.
    if (full.empty() || StartsWith(full, L"\\\\.\\") || StartsWith(full, ExtendedPrefix))
        return path;
    // \\server\share\a becomes \\?\UNC\server\share\a.
    if (StartsWith(full, L"\\\\"))
        return ExtendedUncPrefix + full.substr(2);
    return ExtendedPrefix + full;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/')
        return folder + name;
    return folder + L'\\' + name;
}

std::wstring ParentFolder(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return {};
    // A root keeps its backslash: "C:\" and "\" name folders, "C:" does not.
    if (separator == 0 || path[separator - 1] == L':')
        return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

// GetTempFileNameW takes folders shorter than 246 characters only.
std::wstring CreateUniqueFile(const std::wstring& folder, const wchar_t* prefix)
{
    static std::atomic<unsigned> next{GetTickCount() ^ (GetCurrentProcessId() << 16)};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        wchar_t name[32] = {};
        wsprintfW(name, L"%.3s%08X.tmp", prefix, next++);
        const std::wstring path = JoinPath(folder, name);
        // CREATE_NEW fails on an existing name, so testing and claiming are one step. The empty
        // file stays after the handle closes.
        const FileHandle file(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_WRITE, 0,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file)
            return path;
        // Only a taken name is worth another number.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

bool IsReadOnlyFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(ExtendedLengthPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
