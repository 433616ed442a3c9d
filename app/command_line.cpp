#include "app/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/long_path.h"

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
        if (arguments[index][0] == L'\0')
            continue;
        // A path the system cannot make full is kept as given.
        const std::wstring full = FullPath(arguments[index]);
        paths.push_back(full.empty() ? arguments[index] : full);
    }
    LocalFree(arguments);
    return paths;
}
