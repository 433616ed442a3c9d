#include "app/settings_dialog.h"

#include <commctrl.h>

#include <cwctype>

#include "resources/resource.h"

namespace {

// When a box means something: the four layout boxes mean nothing while the page takes
// the image's size, the resolution box nothing otherwise.
enum class Applies { always, withImageSize, withoutImageSize };

// Every check box but the image-size box, in the order they are set up, read and
// switched, with the field each one shows.
struct FlagBox {
    int id;
    bool Settings::*field;
    Applies applies;
};
constexpr FlagBox FlagBoxes[] = {
    {IDC_LANDSCAPE, &Settings::landscape, Applies::withoutImageSize},
    {IDC_MARGIN, &Settings::margin, Applies::withoutImageSize},
    {IDC_ALIGN_TOP, &Settings::alignTop, Applies::withoutImageSize},
    {IDC_NO_ENLARGE, &Settings::noEnlarge, Applies::withoutImageSize},
    {IDC_PAGE_FROM_RESOLUTION, &Settings::pageFromResolution, Applies::withImageSize},
    {IDC_LOSSLESS, &Settings::lossless, Applies::always},
};

// The settings the dialog edits, its create parameter.
Settings& EditedSettings(HWND dialog)
{
    return *reinterpret_cast<Settings*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool IsBoxChecked(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox(HWND dialog, int id)
{
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
}

constexpr wchar_t QualityTipTitle[] = L"画像品質";
constexpr wchar_t QualityTipText[] = L"0から100までの整数を入力してください。";

void EnableForImageSize(HWND dialog, bool imageSizePage)
{
    for (const FlagBox& box : FlagBoxes) {
        if (box.applies != Applies::always)
            EnableWindow(GetDlgItem(dialog, box.id),
                         imageSizePage == (box.applies == Applies::withImageSize));
    }
}

// Disabled boxes still show their marks, so OK stores back what the user chose for
// when the image-size box is switched again.
void OnInitDialog(HWND dialog, LPARAM settingsParam)
{
    SetWindowLongPtrW(dialog, DWLP_USER, settingsParam);
    const Settings& settings = EditedSettings(dialog);
    if (settings.imageSizePage)
        CheckBox(dialog, IDC_IMAGE_SIZE);
    for (const FlagBox& box : FlagBoxes) {
        if (settings.*box.field)
            CheckBox(dialog, box.id);
    }
    EnableForImageSize(dialog, settings.imageSizePage);
    wchar_t qualityText[64] = {};
    wsprintfW(qualityText, L" %d", settings.quality);
    SetDlgItemTextW(dialog, IDC_QUALITY, qualityText);
}

// A whole number from 0 to 100, blanks around it allowed (the box opens with one in
// front); false for anything else, an empty text included.
bool ParseQuality(const wchar_t* text, int* quality)
{
    while (iswspace(*text))
        ++text;
    int value = 0;
    int digits = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text, ++digits) {
        value = value * 10 + (*text - L'0');
        if (value > 100)
            return false;
    }
    while (iswspace(*text))
        ++text;
    if (digits == 0 || *text != L'\0')
        return false;
    *quality = value;
    return true;
}

// A balloon tip needs an edit control of version 6 of the common controls that has
// them (Wine's has not); otherwise a message box says the same.
void ShowQualityRange(HWND dialog)
{
    HWND box = GetDlgItem(dialog, IDC_QUALITY);
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
    EDITBALLOONTIP tip = {};
    tip.cbStruct = sizeof tip;
    tip.pszTitle = QualityTipTitle;
    tip.pszText = QualityTipText;
    tip.ttiIcon = TTI_WARNING;
    if (!SendMessageW(box, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)))
        MessageBoxW(dialog, QualityTipText, L"Quirewick", MB_OK | MB_ICONWARNING);
}

// Disabled boxes are stored too: their marks are the user's choice for when the
// image-size box is switched. Nothing is stored while the quality is out of range.
void OnOk(HWND dialog)
{
    wchar_t qualityText[64] = {};
    GetWindowTextW(GetDlgItem(dialog, IDC_QUALITY), qualityText, 63);
    int quality = 0;
    if (!ParseQuality(qualityText, &quality)) {
        ShowQualityRange(dialog);
        return;
    }
    Settings& settings = EditedSettings(dialog);
    settings.imageSizePage = IsBoxChecked(dialog, IDC_IMAGE_SIZE);
    for (const FlagBox& box : FlagBoxes)
        settings.*box.field = IsBoxChecked(dialog, box.id);
    settings.quality = quality;
    EndDialog(dialog, IDOK);
}

void OnImageSizeClicked(HWND dialog)
{
    EnableForImageSize(dialog, IsBoxChecked(dialog, IDC_IMAGE_SIZE));
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog, lParam);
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

void RunSettingsDialog(HWND owner, Settings& settings)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), owner, SettingsDialogProc,
                    reinterpret_cast<LPARAM>(&settings));
}
