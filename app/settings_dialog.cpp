#include "app/settings_dialog.h"

#include <commctrl.h>

#include <cstddef>
#include <cwctype>

#include "resources/resource.h"

namespace {

// When a control means something: the paper's list and four layout boxes mean nothing
// while the page takes the image's size, the resolution box nothing otherwise.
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
    {IDC_RIGHT_TO_LEFT, &Settings::rightToLeft, Applies::always},
    {IDC_SPREAD, &Settings::spread, Applies::always},
    {IDC_OUTLINE_BY_FOLDER, &Settings::outlineByFolder, Applies::always},
};

// An item of a drop-down list and the value it stands for.
template <typename Value>
struct Choice {
    Value value;
    const wchar_t* text;
};

// In the order the lists show them.
constexpr Choice<PaperSize> PaperChoices[] = {
    {PaperSize::A3, L"A3"},         {PaperSize::A4, L"A4"},     {PaperSize::A5, L"A5"},
    {PaperSize::B4, L"B4"},         {PaperSize::B5, L"B5"},     {PaperSize::Hagaki, L"はがき"},
    {PaperSize::L, L"L判"},         {PaperSize::L2, L"2L判"},   {PaperSize::Letter, L"Letter"},
    {PaperSize::Legal, L"Legal"},
};
constexpr Choice<int> MaxDpiChoices[] = {
    {0, L"元のまま"}, {300, L"300 dpi"}, {200, L"200 dpi"}, {150, L"150 dpi"}, {100, L"100 dpi"},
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

// The list of papers goes with the four layout boxes, and its label (the control before
// it, as the dialog manager pairs a label with its control) with the list.
void EnableForImageSize(HWND dialog, bool imageSizePage)
{
    for (const FlagBox& box : FlagBoxes) {
        if (box.applies != Applies::always)
            EnableWindow(GetDlgItem(dialog, box.id),
                         imageSizePage == (box.applies == Applies::withImageSize));
    }
    HWND paper = GetDlgItem(dialog, IDC_PAPER);
    EnableWindow(paper, !imageSizePage);
    EnableWindow(GetWindow(paper, GW_HWNDPREV), !imageSizePage);
}

// Fills the list with the choices and selects the one of value; none is selected for a
// value the list does not offer.
template <typename Value, size_t count>
void ShowChoices(HWND dialog, int id, const Choice<Value> (&choices)[count], Value value)
{
    for (const Choice<Value>& choice : choices) {
        const LRESULT index =
            SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.text));
        if (choice.value == value)
            SendDlgItemMessageW(dialog, id, CB_SETCURSEL, WPARAM(index), 0);
    }
}

// The value of the selected choice; with none selected, value stays as it was.
template <typename Value, size_t count>
void ReadChoice(HWND dialog, int id, const Choice<Value> (&choices)[count], Value& value)
{
    const LRESULT index = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    if (index >= 0 && size_t(index) < count)
        value = choices[index].value;
}

// Disabled boxes and lists still show their marks and choices, so OK stores back what
// the user chose for when the image-size box is switched again.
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
    ShowChoices(dialog, IDC_PAPER, PaperChoices, settings.paper);
    ShowChoices(dialog, IDC_MAX_DPI, MaxDpiChoices, settings.maxDpi);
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

// Disabled boxes and lists are stored too: they hold the user's choice for when the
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
    ReadChoice(dialog, IDC_PAPER, PaperChoices, settings.paper);
    ReadChoice(dialog, IDC_MAX_DPI, MaxDpiChoices, settings.maxDpi);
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
