#include "app/command_line.h"

#include <windows.h>
#include <shellapi.h>

// The full path of path, or path as it is when the system cannot make it full.
static std::wstring FullPath(const std::wstring& path)
{
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return path;
    full.resize(written);
    return full;
}

std::vector<std::wstring> PathsFromCommandLine(const wchar_t* commandLine)
{
    std::vector<std::wstring> paths;
    int count = 0;
    // An empty line would be read as the program's own path alone.
    if (!commandLine || !*commandLine)
        return paths;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return paths;
    for (int index = 1; index < count; ++index) {
        if (arguments[index][0] != L'\0')
            paths.push_back(FullPath(arguments[index]));
    }
    LocalFree(arguments);
    return paths;
}
