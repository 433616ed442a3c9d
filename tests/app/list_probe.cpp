// list_probe.exe: what the running program's file list shows, read from outside its
// process as an accessibility tool reads it, for the scripts that drive the program
// with real input. Finds the one visible main window (a dialog titled "Quirewick"
// with the file list) and writes, in UTF-8:
//   list LEFT TOP WIDTH HEIGHT ITEM_HEIGHT TOP_INDEX COUNT CARET
// (the list's client area on the screen), then a line per item: 1 or 0 for selected,
// a tab, the item's text; then
//   grid LEFT TOP WIDTH HEIGHT SHOWN
// (the grid of thumbnails' client area on the screen, SHOWN 1 while it shows in the
// list's place). Exits 1 when there is no such window or more than one.
// list_probe.exe boxes: every other visible dialog titled "Quirewick" (message boxes,
// the progress window): a line "box" for each, then a line for each of its controls,
// its class, a tab and its text with line breaks as "\n".
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/resource.h"

namespace {

// A visible dialog titled "Quirewick": the main window, a message box, the progress
// window.
bool IsProgramDialog(HWND window)
{
    wchar_t title[64] = {};
    wchar_t className[64] = {};
    GetWindowTextW(window, title, 64);
    GetClassNameW(window, className, 64);
    return IsWindowVisible(window) && std::wstring(title) == L"Quirewick" &&
           std::wstring(className) == L"#32770";
}

BOOL CALLBACK CollectMainWindows(HWND window, LPARAM found)
{
    if (IsProgramDialog(window) && GetDlgItem(window, IDC_FILE_LIST))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

void Write(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    fwrite(bytes.data(), 1, bytes.size(), stdout);
}

BOOL CALLBACK CollectBoxes(HWND window, LPARAM found)
{
    if (IsProgramDialog(window) && !GetDlgItem(window, IDC_FILE_LIST))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

BOOL CALLBACK WriteControl(HWND control, LPARAM)
{
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    std::wstring text(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    for (size_t at = text.find(L'\n'); at != std::wstring::npos; at = text.find(L'\n', at))
        text.replace(at, 1, L"\\n");
    text.erase(std::remove(text.begin(), text.end(), L'\r'), text.end());
    Write(std::wstring(className) + L"\t" + text + L"\n");
    return TRUE;
}

int WriteBoxes()
{
    std::vector<HWND> found;
    EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&found));
    for (HWND box : found) {
        Write(L"box\n");
        EnumChildWindows(box, WriteControl, 0);
    }
    fflush(stdout);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Lines end in \n alone, as the script reads them.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc == 2 && std::wstring(argv[1]) == L"boxes")
        return WriteBoxes();
    std::vector<HWND> found;
    EnumWindows(CollectMainWindows, reinterpret_cast<LPARAM>(&found));
    if (found.size() != 1) {
        fprintf(stderr, "%u main windows\n", unsigned(found.size()));
        return 1;
    }
    HWND list = GetDlgItem(found.front(), IDC_FILE_LIST);
    RECT client = {};
    GetClientRect(list, &client);
    POINT origin = {0, 0};
    ClientToScreen(list, &origin);
    const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    wchar_t line[256] = {};
    swprintf(line, 256, L"list %ld %ld %ld %ld %d %d %d %d\n", origin.x, origin.y, client.right,
             client.bottom, int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)),
             int(SendMessageW(list, LB_GETTOPINDEX, 0, 0)), count,
             int(SendMessageW(list, LB_GETCARETINDEX, 0, 0)));
    Write(line);
    for (int index = 0; index < count; ++index) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
        std::wstring text(length > 0 ? size_t(length) : 0, L'\0');
        if (length > 0) {
            std::vector<wchar_t> buffer(size_t(length) + 1);
            SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
            text.assign(buffer.data());
        }
        const bool selected = SendMessageW(list, LB_GETSEL, index, 0) > 0;
        Write(std::wstring(selected ? L"1\t" : L"0\t") + text + L"\n");
    }
    HWND grid = GetDlgItem(found.front(), IDC_THUMBNAIL_GRID);
    RECT gridClient = {};
    GetClientRect(grid, &gridClient);
    POINT gridOrigin = {0, 0};
    ClientToScreen(grid, &gridOrigin);
    swprintf(line, 256, L"grid %ld %ld %ld %ld %d\n", gridOrigin.x, gridOrigin.y,
             gridClient.right, gridClient.bottom, grid && IsWindowVisible(grid) ? 1 : 0);
    Write(line);
    fflush(stdout);
    return 0;
}
