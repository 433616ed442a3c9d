#include "app/about_dialog.h"

#include <cstring>
#include <iterator>
#include <string>

#include "resources/resource.h"

namespace {

HINSTANCE InstanceOf(HWND window)
{
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
}

// An RCDATA text of the module, UTF-8 with or without a byte-order mark, as UTF-16;
// empty when it is missing.
std::wstring TextResource(HINSTANCE instance, int id)
{
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        return {};
    int size = int(SizeofResource(instance, found));
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        size -= 3;
    }
    std::wstring text(MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes, size, text.data(), int(text.size()));
    return text;
}

void OnInitDialog(HWND dialog)
{
    const HINSTANCE instance = InstanceOf(dialog);
    const std::wstring texts =
        TextResource(instance, IDR_LICENSE) + L"\r\n" + TextResource(instance, IDR_NOTICES);
    SetDlgItemTextW(dialog, IDC_ABOUT_NOTICES, texts.c_str());
}

// WM_INITDIALOG returns TRUE: the focus goes to OK, first in the tab order.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

void AddAboutItem(HWND window)
{
    wchar_t text[64] = {};
    LoadStringW(InstanceOf(window), IDS_ABOUT_ITEM, text, int(std::size(text)));
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, CMD_ABOUT, text);
}

void RunAboutDialog(HWND owner)
{
    DialogBoxParamW(InstanceOf(owner), MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutDialogProc, 0);
}
