/*
 * Builds the variable parts of message box texts from counts, system error codes and paths;
 * DescribeError and CountAndNames both format their numbers through FormatCount.
 */
#include "app/create/outcome_text.h"

#include <shlwapi.h>

#include <iterator>

#include "app/messages.h"

namespace {

// A box names this many files; more are counted.
constexpr size_t NamedCount = 10;

}  // namespace

std::wstring FormatCount(const wchar_t* pattern, size_t count)
{
    wchar_t line[128] = {};
    // wsprintfW is not told the size of line, so the filled pattern must stay within 127
    // characters.
    wsprintfW(line, pattern, static_cast<unsigned>(count));
    return line;
}

std::wstring DescribeError(DWORD error)
{
    if (error == 0)
        return {};
    wchar_t text[512] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text, static_cast<DWORD>(std::size(text)), nullptr);
    std::wstring description(text, length);
    // For blank or empty text the search gives npos, and npos + 1 wraps to 0, so everything is
    // erased and the numbered fallback applies.
    description.erase(description.find_last_not_of(L" \r\n") + 1);
    return description.empty() ? FormatCount(UnknownErrorText, error) : description;
}

std::wstring CountAndNames(const wchar_t* countPattern, const std::vector<std::wstring>& paths)
{
    if (paths.empty())
        return {};
    std::wstring text = L"\n" + FormatCount(countPattern, paths.size());
    for (size_t index = 0; index < paths.size() && index < NamedCount; ++index)
        text += L"\n" + std::wstring(PathFindFileNameW(paths[index].c_str()));
    // Twelve paths give ten names and a remainder of 2; exactly ten give no such line.
    if (paths.size() > NamedCount)
        text += L"\n" + FormatCount(MoreSkippedText, paths.size() - NamedCount);
    return text;
}
