#include "settings/settings_dialog.h"

#include "app/app_state.h"
#include "resources/resource.h"

namespace {

// The four layout boxes in the order they are set up, read and switched, with the
// field each one shows. They mean nothing while the page takes the image's size.
struct LayoutBox {
    int id;
    int Settings::*field;
};
constexpr LayoutBox LayoutBoxes[] = {
    {IDC_LANDSCAPE, &Settings::yoko},
    {IDC_MARGIN, &Settings::yohaku},
    {IDC_ALIGN_TOP, &Settings::ue},
    {IDC_NO_ENLARGE, &Settings::noZoom},
};

bool IsBoxChecked(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox(HWND dialog, int id)
{
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
}

void OnInitDialog(HWND dialog)
{
    const Settings& settings = appState.settings;
    if (settings.size == 1)
        CheckBox(dialog, IDC_IMAGE_SIZE);
    for (const LayoutBox& box : LayoutBoxes) {
        if (settings.size == 1)
            EnableWindow(GetDlgItem(dialog, box.id), FALSE);
        else if (settings.*box.field == 1)
            CheckBox(dialog, box.id);
    }
    wchar_t qualityText[64] = {};
    wsprintfW(qualityText, L" %d", settings.quality);
    SetDlgItemTextW(dialog, IDC_QUALITY, qualityText);
}

// Disabled boxes are stored too: a mark set before the image-size box was checked stays.
void OnOk(HWND dialog)
{
    Settings& settings = appState.settings;
    settings.size = IsBoxChecked(dialog, IDC_IMAGE_SIZE) ? 1 : 0;
    for (const LayoutBox& box : LayoutBoxes)
        settings.*box.field = IsBoxChecked(dialog, box.id) ? 1 : 0;
    wchar_t qualityText[64] = {};
    GetWindowTextW(GetDlgItem(dialog, IDC_QUALITY), qualityText, 63);
    settings.quality = _wtoi(qualityText);
    EndDialog(dialog, IDOK);
}

void OnImageSizeClicked(HWND dialog)
{
    const BOOL layoutApplies = !IsBoxChecked(dialog, IDC_IMAGE_SIZE);
    for (const LayoutBox& box : LayoutBoxes)
        EnableWindow(GetDlgItem(dialog, box.id), layoutApplies);
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return FALSE;
    case WM_COMMAND:
        // The whole wParam: only a click (notification code 0) counts, nothing else
        // a control reports with the same id.
        switch (wParam) {
        case IDOK:
            OnOk(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_IMAGE_SIZE:
            OnImageSizeClicked(dialog);
            return FALSE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void RunSettingsDialog(HWND owner)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), owner, SettingsDialogProc, 0);
}
