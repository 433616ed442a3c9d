// The program's windows at the display scale of the Wine session this runs in
// (QW_EXPECTED_DPI: 96, 144 or 192): the dialogs scale with their font, every text
// fits its control and every caption its title bar, the thumbnail and the preview are
// drawn pixel for pixel into their real client areas, WM_DPICHANGED places the preview
// window, and a stored preview placement comes back on screen. Screenshots of both dialogs stay in the test folder.
// The DPI functions are declared for Windows 10 only.
#undef WINVER
#undef _WIN32_WINNT
#define WINVER 0x0A00
#define _WIN32_WINNT 0x0A00
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/common/test_state.h"
#include "app/main_dialog.h"
#include "app/create/progress_window.h"
#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "app/preview/fitted_drawing.h"
#include "app/preview/preview.h"
#include "app/preview/preview_window.h"
#include "app/preview/thumbnail_box.h"
#include "resources/resource.h"
#include "app/settings_dialog.h"
#include "tests/common/bmp_file.h"
#include "tests/common/drop_files.h"
#include "tests/common/main_dialog_run.h"

namespace fs = std::filesystem;
using Microsoft::WRL::ComPtr;

namespace {

int ExpectedDpi()
{
    const char* text = std::getenv("QW_EXPECTED_DPI");
    return text ? std::atoi(text) : 96;
}

void PumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

// The pixels of source (a window's DC or the screen's) in area, as 0x00RRGGBB.
std::vector<DWORD> CapturePixels(HDC source, const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC memory = CreateCompatibleDC(source);
    void* bits = nullptr;
    HBITMAP dib = CreateTopDownSection(UINT(width), UINT(height), &bits);
    HGDIOBJ previous = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width * height);
    SelectObject(memory, previous);
    DeleteObject(dib);
    DeleteDC(memory);
    for (DWORD& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

bool SavePng(const std::vector<DWORD>& pixels, int width, int height, const std::wstring& path)
{
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))))
        return false;
    ComPtr<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromMemory(
            width, height, GUID_WICPixelFormat32bppBGR, width * 4, UINT(pixels.size() * 4),
            reinterpret_cast<BYTE*>(const_cast<DWORD*>(pixels.data())), &bitmap)))
        return false;
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
        return false;
    ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)))
        return false;
    ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->WriteSource(bitmap.Get(), nullptr)) || FAILED(frame->Commit()))
        return false;
    return SUCCEEDED(encoder->Commit());
}

// What the screen shows of window, frame included, as name-DPI.png in the test folder.
void SaveScreenshot(HWND window, const wchar_t* name)
{
    RECT frame = {};
    GetWindowRect(window, &frame);
    HDC screen = GetDC(nullptr);
    const std::vector<DWORD> pixels = CapturePixels(screen, frame);
    ReleaseDC(nullptr, screen);
    const std::wstring path = CurrentFolder() + L"\\" + name + L"-" +
                              std::to_wstring(ExpectedDpi()) + L".png";
    EXPECT_TRUE(SavePng(pixels, frame.right - frame.left, frame.bottom - frame.top, path));
}

std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The dialog's font is its template's 8 points at this scale, and the dialog's client
// area is its template size in dialog units at that font.
void ExpectScaledDialog(HWND dialog, int templateWidth, int templateHeight)
{
    const int dpi = ExpectedDpi();
    EXPECT_EQ(GetDpiForWindow(dialog), UINT(dpi));
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -MulDiv(8, dpi, 72));
    RECT units = {0, 0, templateWidth, templateHeight};
    MapDialogRect(dialog, &units);
    RECT client = {};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
}

// How wide and high text is in font, drawn in window's DC.
SIZE TextExtent(HWND window, HFONT font, const std::wstring& text)
{
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return extent;
}

HFONT WindowFont(HWND window)
{
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

// Room a control's own drawing takes beside its text, in pixels at dpi: a check box's
// mark, a group box's inset of a character at either end of its title, a drop-down
// list's button; and the edges.
int TextMargin(HWND control, int dpi)
{
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    if (_wcsicmp(className, L"Static") == 0)
        return 0;
    const int edges = 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    if (_wcsicmp(className, L"ComboBox") == 0)
        return GetSystemMetricsForDpi(SM_CXVSCROLL, dpi) + edges;
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)
        return GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + edges;
    if (type == BS_GROUPBOX) {
        HDC dc = GetDC(control);
        HGDIOBJ previous = SelectObject(dc, WindowFont(control));
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        return 2 * metrics.tmAveCharWidth + edges;
    }
    return edges;
}

// What a control shows as text: a label's or a button's own, every item of a
// drop-down list.
std::vector<std::wstring> ShownTexts(HWND control)
{
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    std::vector<std::wstring> texts;
    if (_wcsicmp(className, L"ComboBox") == 0) {
        const int count = int(SendMessageW(control, CB_GETCOUNT, 0, 0));
        for (int index = 0; index < count; ++index) {
            wchar_t item[128] = {};
            if (SendMessageW(control, CB_GETLBTEXTLEN, index, 0) < 128)
                SendMessageW(control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item));
            texts.push_back(item);
        }
    } else if (_wcsicmp(className, L"Button") == 0 || _wcsicmp(className, L"Static") == 0) {
        const std::wstring text = WindowText(control);
        if (!text.empty())
            texts.push_back(text);
    }
    return texts;
}

// The caption, in the caption font at this scale, centred on its title bar as the
// window manager here centres it (Windows 8 did too): the icon and the three buttons
// (minimise, maximise, close) at one end take as much again at the other, so the text
// has the window's width less twice three buttons.
void ExpectCaptionFits(HWND window)
{
    const int dpi = ExpectedDpi();
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, UINT(dpi)));
    HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
    const std::wstring caption = WindowText(window);
    const SIZE extent = TextExtent(window, captionFont, caption);
    DeleteObject(captionFont);
    RECT frame = {};
    GetWindowRect(window, &frame);
    const int buttons = 3 * GetSystemMetricsForDpi(SM_CXSIZE, dpi);
    EXPECT_LE(extent.cx, frame.right - frame.left - 2 * buttons)
        << "caption " << testing::PrintToString(caption) << " is " << extent.cx
        << " px wide, on a title bar " << frame.right - frame.left << " px wide with "
        << buttons << " px of buttons";
}

// Every label's, button's and list item's text, measured with the control's own font,
// fits inside it, and the caption fits its title bar.
void ExpectTextsFit(HWND dialog)
{
    const int dpi = ExpectedDpi();
    ExpectCaptionFits(dialog);
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        RECT client = {};
        GetClientRect(control, &client);
        const int margin = TextMargin(control, dpi);
        for (const std::wstring& text : ShownTexts(control)) {
            const SIZE extent = TextExtent(control, WindowFont(control), text);
            EXPECT_LE(extent.cx + margin, client.right)
                << "control " << GetDlgCtrlID(control) << ": text " << testing::PrintToString(text)
                << " is " << extent.cx << " px wide, needs "
                << margin << " px beside it, in a control " << client.right << " px wide";
            EXPECT_LE(extent.cy, client.bottom)
                << "control " << GetDlgCtrlID(control) << ": text " << testing::PrintToString(text)
                << " is " << extent.cy
                << " px high in a control " << client.bottom << " px high";
        }
    }
}

bool IsGroupBox(HWND control)
{
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    return _wcsicmp(className, L"Button") == 0 &&
           (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A control's rectangle in its dialog's client coordinates.
RECT ControlRect(HWND dialog, HWND control)
{
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Every control lies inside the client area and covers no other; one that follows a
// group box in tab order lies inside it, up to the next group box or OK and Cancel.
void ExpectControlsApart(HWND dialog)
{
    RECT client = {};
    GetClientRect(dialog, &client);
    std::vector<std::pair<HWND, RECT>> placed;
    HWND group = nullptr;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        if (!IsWindowVisible(control))
            continue;
        const RECT rect = ControlRect(dialog, control);
        const int id = GetDlgCtrlID(control);
        RECT inside = {};
        IntersectRect(&inside, &rect, &client);
        EXPECT_TRUE(EqualRect(&inside, &rect)) << "control " << id << " " << testing::PrintToString(WindowText(control)) << " outside the dialog";
        if (IsGroupBox(control)) {
            group = control;
            continue;
        }
        if (id == IDOK || id == IDCANCEL)
            group = nullptr;
        if (group) {
            const RECT frame = ControlRect(dialog, group);
            IntersectRect(&inside, &rect, &frame);
            EXPECT_TRUE(EqualRect(&inside, &rect))
                << "control " << id << " " << testing::PrintToString(WindowText(control))
                << " outside its group " << testing::PrintToString(WindowText(group));
        }
        for (const auto& [other, otherRect] : placed) {
            RECT common = {};
            EXPECT_FALSE(IntersectRect(&common, &rect, &otherRect))
                << "control " << id << " " << testing::PrintToString(WindowText(control))
                << " covers control " << GetDlgCtrlID(other) << " "
                << testing::PrintToString(WindowText(other));
        }
        placed.emplace_back(control, rect);
    }
}

// A width x height BMP of one-pixel black and white squares, which any scaling blurs.
bool WriteCheckerBmp(const std::wstring& path, int width, int height)
{
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bytes = BmpHeader(width, height, uint32_t(stride * height));
    for (int row = height - 1; row >= 0; --row) {   // bottom-up
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < width; ++x)
            if ((x + row) % 2 == 0)
                line[x * 3] = line[x * 3 + 1] = line[x * 3 + 2] = 0xFF;
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return WriteBytes(path, bytes.data(), bytes.size());
}

int CheckerMismatches(const std::vector<DWORD>& pixels, int width, int height)
{
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mismatches += pixels[y * width + x] != ((x + y) % 2 == 0 ? 0xFFFFFFu : 0u);
    return mismatches;
}

std::vector<DWORD> ClientPixels(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    std::vector<DWORD> pixels = CapturePixels(dc, client);
    ReleaseDC(window, dc);
    return pixels;
}

class DpiTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileW(SettingsFilePath().c_str());
        testState.sourceList.clear();
        sources = fs::path(CurrentFolder()) / "sources";
        fs::create_directories(sources);
    }

    void TearDown() override
    {
        CloseMainDialog();
        fs::remove_all(sources);
        DeleteFileW(SettingsFilePath().c_str());
    }

    void CreateMainDialog()
    {
        dialog = OpenMainDialog();
        ASSERT_NE(dialog, nullptr);
        UpdateWindow(dialog);
    }

    void CloseMainDialog()
    {
        ::CloseMainDialog(dialog);
        dialog = nullptr;
    }

    // Drops path and makes it the list's current entry, which draws it.
    void ShowEntry(const fs::path& path)
    {
        SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({path.wstring()})), 0);
        const int last = int(SendMessageW(testState.fileListBox, LB_GETCOUNT, 0, 0)) - 1;
        SendMessageW(testState.fileListBox, LB_SETCARETINDEX, last, FALSE);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(testState.fileListBox));
        // Both windows paint the picture once the decoder has brought it.
        WaitForPreviewPictures();
    }

    HWND dialog = nullptr;
    fs::path sources;
};

TEST_F(DpiTest, MainDialogScalesWithItsFontAndEveryTextFits)
{
    CreateMainDialog();
    EXPECT_EQ(GetDpiForSystem(), UINT(ExpectedDpi()));
    ExpectScaledDialog(dialog, 179, 179);
    ExpectTextsFit(dialog);
    ExpectControlsApart(dialog);
    PumpFor(300);
    SaveScreenshot(dialog, L"main");
}

// A modal dialog opened for real; a thread timer looks at it from inside its modal
// loop, then cancels it.
struct DialogVisit {
    bool (*isTheDialog)(HWND window) = nullptr;
    int templateWidth = 0;
    int templateHeight = 0;
    const wchar_t* screenshot = nullptr;
    HWND found = nullptr;
    int ticks = 0;
};
DialogVisit dialogVisit;

BOOL CALLBACK FindVisitedDialog(HWND window, LPARAM)
{
    if (IsWindowVisible(window) && dialogVisit.isTheDialog(window)) {
        dialogVisit.found = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK VisitDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    ++dialogVisit.ticks;
    if (!dialogVisit.found)
        EnumThreadWindows(GetCurrentThreadId(), FindVisitedDialog, 0);
    // A few ticks after it appeared, so the screen shows it painted.
    if (dialogVisit.found && dialogVisit.ticks > 6) {
        KillTimer(nullptr, timer);
        ExpectScaledDialog(dialogVisit.found, dialogVisit.templateWidth, dialogVisit.templateHeight);
        ExpectTextsFit(dialogVisit.found);
        ExpectControlsApart(dialogVisit.found);
        SaveScreenshot(dialogVisit.found, dialogVisit.screenshot);
        PostMessageW(dialogVisit.found, WM_COMMAND, IDCANCEL, 0);
    } else if (dialogVisit.ticks > 200) {
        KillTimer(nullptr, timer);
        ADD_FAILURE() << "the dialog did not show";
    }
}

void StartVisit(bool (*isTheDialog)(HWND), int templateWidth, int templateHeight,
                const wchar_t* screenshot)
{
    dialogVisit = {isTheDialog, templateWidth, templateHeight, screenshot};
    SetTimer(nullptr, 0, 50, VisitDialog);
}

bool IsSettingsDialog(HWND window)
{
    return WindowText(window) == L"Quirewick設定";
}

TEST_F(DpiTest, SettingsDialogScalesWithItsFontAndEveryTextFits)
{
    CreateMainDialog();
    StartVisit(IsSettingsDialog, 294, 161, L"settings");
    RunSettingsDialog(dialog, testState.settings);
    EXPECT_NE(dialogVisit.found, nullptr);
}

// Visited once its label shows a count, so the widest text it holds is measured.
bool IsCountingProgressWindow(HWND window)
{
    return GetDlgItem(window, IDC_PROGRESS_BAR) &&
           !WindowText(GetDlgItem(window, IDC_PROGRESS_TEXT)).empty();
}

// A Create long enough for its progress window: one large image, listed over and over.
TEST_F(DpiTest, ProgressWindowScalesWithItsFontAndEveryTextFits)
{
    CreateMainDialog();
    const fs::path image = sources / "large.bmp";
    ASSERT_TRUE(WriteSolidBmp(image.wstring(), 2000, 1500, RGB(20, 90, 160)));
    const SourceList snapshot(1000, image.wstring());
    StartVisit(IsCountingProgressWindow, 186, 60, L"progress");
    const AssemblyResult result = RunAssemblyWithProgress(
        dialog, snapshot, Settings{}, (sources / "out.pdf").wstring(), sources.wstring());
    EXPECT_NE(dialogVisit.found, nullptr);
    EXPECT_EQ(result.outcome, AssemblyOutcome::cancelled);
}

// The image of the client area's own pixel size comes out one to one: nothing between
// the drawing and the screen rescales it.
TEST_F(DpiTest, ThumbnailAndPreviewAreDrawnAtTheirRealPixelSize)
{
    CreateMainDialog();
    TogglePreviewWindow(testState.preview);
    HWND targets[] = {GetDlgItem(dialog, IDC_THUMBNAIL), testState.previewWindow};
    for (HWND target : targets) {
        RECT client = {};
        GetClientRect(target, &client);
        SCOPED_TRACE(testing::Message() << "client " << client.right << " x " << client.bottom);
        const fs::path image = sources / ("checker_" + std::to_string(client.right) + "x" +
                                          std::to_string(client.bottom) + ".bmp");
        ASSERT_TRUE(WriteCheckerBmp(image.wstring(), client.right, client.bottom));
        ShowEntry(image);
        EXPECT_EQ(CheckerMismatches(ClientPixels(target), client.right, client.bottom), 0);
    }
}

TEST_F(DpiTest, PreviewTakesTheSuggestedRectangleOnADpiChange)
{
    CreateMainDialog();
    TogglePreviewWindow(testState.preview);
    const fs::path image = sources / "red.bmp";
    ASSERT_TRUE(WriteSolidBmp(image.wstring(), 40, 30, RGB(255, 0, 0)));
    ShowEntry(image);
    RECT before = {};
    GetWindowRect(testState.previewWindow, &before);
    // As Windows suggests it when the window moves to a monitor of twice the scale.
    RECT suggested = {before.left + 20, before.top + 10,
                      before.left + 20 + (before.right - before.left) * 2,
                      before.top + 10 + (before.bottom - before.top) * 2};
    const int newDpi = ExpectedDpi() * 2;
    SendMessageW(testState.previewWindow, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                 reinterpret_cast<LPARAM>(&suggested));
    UpdateWindow(testState.previewWindow);
    RECT after = {};
    GetWindowRect(testState.previewWindow, &after);
    EXPECT_TRUE(EqualRect(&after, &suggested));
    // The picture is drawn again, fitted to the new size.
    RECT client = {};
    GetClientRect(testState.previewWindow, &client);
    const std::vector<DWORD> pixels = ClientPixels(testState.previewWindow);
    EXPECT_EQ(pixels[(client.bottom / 2) * client.right + client.right / 2], 0xFF0000u);
    EXPECT_EQ(pixels[(client.bottom / 2) * client.right + client.right / 4], 0xFF0000u);
}

// The dialog manager rescales the main dialog on its own; the thumbnail box must then
// be drawn again from the kept image. Covered over first, so only a repaint shows it.
TEST_F(DpiTest, ThumbnailIsDrawnAgainOnADpiChange)
{
    CreateMainDialog();
    // A name of its own: the kept image's path outlives a main dialog.
    const fs::path image = sources / "thumbnail_red.bmp";
    ASSERT_TRUE(WriteSolidBmp(image.wstring(), 40, 30, RGB(255, 0, 0)));
    ShowEntry(image);
    HWND thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
    RECT client = {};
    GetClientRect(thumbnail, &client);
    HDC dc = GetDC(thumbnail);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(thumbnail, dc);
    ValidateRect(thumbnail, nullptr);
    const size_t centre = size_t(client.bottom / 2) * client.right + client.right / 2;
    ASSERT_EQ(ClientPixels(thumbnail)[centre], 0u);

    RECT suggested = {};
    GetWindowRect(dialog, &suggested);
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(ExpectedDpi(), ExpectedDpi()),
                 reinterpret_cast<LPARAM>(&suggested));
    UpdateWindow(thumbnail);
    EXPECT_EQ(ClientPixels(thumbnail)[centre], 0xFF0000u);
}

RECT PrimaryWorkArea()
{
    MONITORINFO primary = {};
    primary.cbSize = sizeof primary;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
    return primary.rcWork;
}

// The file a run leaves for a start at another scale, in its test folder.
std::wstring LeftPlacementPath(int dpi)
{
    const std::wstring folder = dpi == 96 ? L"dpi_test" : L"dpi_test_" + std::to_wstring(dpi);
    return CurrentFolder() + L"\\..\\" + folder + L"\\placement.ini";
}

// The preview window moved near the far corner at this scale, as the close saves it.
TEST_F(DpiTest, PlacementSavedAtThisScaleIsLeftForAnotherStart)
{
    const std::wstring left = LeftPlacementPath(ExpectedDpi());
    DeleteFileW(left.c_str());
    CreateMainDialog();
    const RECT work = PrimaryWorkArea();
    const int width = MulDiv(320, ExpectedDpi(), 96);
    const int height = MulDiv(180, ExpectedDpi(), 96);
    SetWindowPos(testState.previewWindow, nullptr, work.right - width - 30, work.bottom - height - 20,
                 width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    CloseMainDialog();
    EXPECT_TRUE(CopyFileW(SettingsFilePath().c_str(), left.c_str(), FALSE));
}

// Placements are screen pixels, which a scale does not change: a start at 96 DPI puts
// the window where a run at 144 or 192 left it, on screen. ctest runs this after them.
TEST_F(DpiTest, PlacementSavedAtAnotherScaleComesBackOnScreen)
{
    // The runs at other scales leave this test out (ctest's filter).
    ASSERT_EQ(ExpectedDpi(), 96);
    int read = 0;
    for (int savedDpi : {144, 192}) {
        const std::wstring left = LeftPlacementPath(savedDpi);
        if (!CopyFileW(left.c_str(), SettingsFilePath().c_str(), FALSE))
            continue;
        SCOPED_TRACE(testing::Message() << "saved at " << savedDpi << " DPI");
        ++read;
        const wchar_t* file = left.c_str();
        const int x = int(GetPrivateProfileIntW(L"SystemSetting", L"preview_x", -1, file));
        const int y = int(GetPrivateProfileIntW(L"SystemSetting", L"preview_y", -1, file));
        const int width = int(GetPrivateProfileIntW(L"SystemSetting", L"preview_width", -1, file));
        const int height = int(GetPrivateProfileIntW(L"SystemSetting", L"preview_height", -1, file));
        EXPECT_EQ(width, MulDiv(320, savedDpi, 96));
        CreateMainDialog();
        RECT placed = {};
        GetWindowRect(testState.previewWindow, &placed);
        const RECT stored = {x, y, x + width, y + height};
        EXPECT_TRUE(EqualRect(&placed, &stored));
        const RECT work = PrimaryWorkArea();
        RECT inside = {};
        IntersectRect(&inside, &placed, &work);
        EXPECT_TRUE(EqualRect(&inside, &placed));
        CloseMainDialog();
    }
    // ctest runs the other scales first; their placements missing is their failure.
    EXPECT_GT(read, 0) << "no run at another scale left its placement";
}

struct PlacementCase {
    const char* name;
    // The stored rectangle, relative to the primary monitor's work area's far corner
    // where farCorner is set, else in screen pixels.
    int x, y, width, height;
    bool farCorner;
    bool keptAsStored;
};

const PlacementCase placementCases[] = {
    // Saved at this scale near the far corner: the same pixels come back.
    {"OnScreen", -420, -300, 400, 280, true, true},
    // Saved on a screen of twice the pixels, at 200 %, past this screen's far corner.
    {"PastTheFarCorner", 1200, 900, 640, 360, true, false},
    // Saved on a monitor left of this one that is gone.
    {"MonitorGoneOnTheLeft", -2600, 100, 320, 180, false, false},
    // Saved on a larger screen, larger than this whole screen.
    {"LargerThanTheScreen", 5000, 3000, 3840, 2160, false, false},
};

void PrintTo(const PlacementCase& row, std::ostream* out)
{
    *out << row.name;
}

class PlacementTest : public DpiTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, RestartPutsThePreviewWindowOnScreen)
{
    const PlacementCase& row = GetParam();
    const RECT work = PrimaryWorkArea();
    const int x = row.farCorner ? work.right + row.x : row.x;
    const int y = row.farCorner ? work.bottom + row.y : row.y;
    const std::wstring settings = SettingsFilePath();
    const std::pair<const wchar_t*, int> keys[] = {
        {L"preview_x", x}, {L"preview_y", y}, {L"preview_width", row.width}, {L"preview_height", row.height}};
    for (const auto& [key, value] : keys)
        WritePrivateProfileStringW(L"SystemSetting", key, (L" " + std::to_wstring(value)).c_str(),
                                   settings.c_str());

    CreateMainDialog();
    RECT placed = {};
    GetWindowRect(testState.previewWindow, &placed);
    SCOPED_TRACE(testing::Message() << "placed at " << placed.left << ", " << placed.top << ", "
                                    << placed.right - placed.left << " x " << placed.bottom - placed.top);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(testState.previewWindow, MONITOR_DEFAULTTONULL), &monitor));
    RECT inside = {};
    IntersectRect(&inside, &placed, &monitor.rcWork);
    EXPECT_TRUE(EqualRect(&inside, &placed));
    if (row.keptAsStored) {
        const RECT stored = {x, y, x + row.width, y + row.height};
        EXPECT_TRUE(EqualRect(&placed, &stored));
    }

    // What the close stores is what the next start shows.
    CloseMainDialog();
    CreateMainDialog();
    RECT again = {};
    GetWindowRect(testState.previewWindow, &again);
    EXPECT_TRUE(EqualRect(&again, &placed));
}

INSTANTIATE_TEST_SUITE_P(Stored, PlacementTest, testing::ValuesIn(placementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
