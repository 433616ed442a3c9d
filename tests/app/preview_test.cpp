// The thumbnail box and the preview window, on a main dialog made from the program's
// own template and real windows on the virtual display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/test_state.h"
#include "imaging/dib_section.h"
#include "imaging/image_decode.h"
#include "imaging/image_encode.h"
#include "imaging/jpeg_encoder.h"
#include "imaging/jpeg_scaled_decoder.h"
#include "app/preview/fitted_drawing.h"
#include "app/preview/preview.h"
#include "app/preview/preview_window.h"
#include "app/preview/thumbnail_box.h"
#include "resources/resource.h"
#include "tests/common/dialog_template.h"
#include "tests/common/dialog_template_checks.h"
#include "tests/common/mouse_input.h"
#include "tests/common/test_windows.h"
#include "tests/imaging/test_images.h"

namespace {

// What the test's main dialog saw, in order.
struct DialogLog {
    int toggles = 0;
    HWND captureAtToggle = nullptr;
};
DialogLog dialogLog;

// Stands in for the program's main dialog: the set-up the preview relies on, and the
// dispatch of the list's selection changes and of the thumbnail box's click.
void InitTestMainDialog(HWND dialog)
{
    testState.dialog = dialog;
    testState.preview.owner = dialog;
    testState.preview.thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
    MakeThumbnailBox(testState.preview.thumbnail, testState.preview);
    testState.fileListBox = GetDlgItem(dialog, IDC_FILE_LIST);
    testState.previewWindow = CreatePreviewWindow(dialog, testState.preview);
    testState.preview.window = testState.previewWindow;
    SetWindowPos(testState.previewWindow, nullptr, 10, 10, 320, 180, SWP_NOZORDER);
}

INT_PTR CALLBACK TestMainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitTestMainDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (wParam == MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE))
            RefreshTestPreview();
        return TRUE;
    case WM_TIMER:
        if (wParam == kKeyUpTimerId)
            OnKeyUpPoll(testState.preview);
        return TRUE;
    case MSG_PICTURE_DECODED:
        OnPictureDecoded(testState.preview);
        return TRUE;
    case MSG_TOGGLE_PREVIEW:
        ++dialogLog.toggles;
        dialogLog.captureAtToggle = GetCapture();
        TogglePreviewWindow(testState.preview);
        return TRUE;
    default:
        return FALSE;
    }
}

// Runs the loop of some modal window of the program until done() or the input has
// long been handled.
template <typename DoneFn>
void PumpUntil(DoneFn done)
{
    for (int round = 0; round < 200 && !done(); ++round) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
}

// Long enough for the window manager to have activated a new window, had it wanted to.
void PumpForTheWindowManager()
{
    const DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start > 500; });
}

void Paint(HWND window, COLORREF colour)
{
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

SIZE ClientSize(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

const COLORREF imageColour = RGB(200, 30, 60);
const COLORREF markerColour = RGB(20, 160, 40);

// A width x height JPEG of one colour, written by the program's own encoder.
bool WriteSolidJpeg(const std::wstring& path, UINT width, UINT height, COLORREF colour)
{
    const uint32_t pixel = uint32_t(GetBValue(colour)) | uint32_t(GetGValue(colour)) << 8 |
                           uint32_t(GetRValue(colour)) << 16;
    const std::vector<uint32_t> strip(size_t(width) * kJpegStripRows, pixel);
    auto readStrip = [&](UINT, UINT, const BYTE*& pixels, size_t& stride) {
        pixels = reinterpret_cast<const BYTE*>(strip.data());
        stride = size_t(width) * 4;
        return S_OK;
    };
    return SUCCEEDED(WriteJpegFromStrips(path.c_str(), width, height, 92, readStrip));
}

// The width of the picture decoded for a fullWidth x fullHeight JPEG that fills the
// thumbnail box and, when shown, the preview window.
LONG ScaledWidthForBoth(HWND thumbnail, HWND preview, UINT fullWidth, UINT fullHeight)
{
    const SIZE small = ClientSize(thumbnail);
    const SIZE large = IsWindowVisible(preview) ? ClientSize(preview) : SIZE{};
    const UINT denominator = PickJpegScale(fullWidth, fullHeight, UINT(std::max(small.cx, large.cx)),
                                           UINT(std::max(small.cy, large.cy)));
    return LONG((fullWidth + denominator - 1) / denominator);
}

class Preview : public testing::Test {
protected:
    TempFolder folder;
    HWND thumbnail = nullptr;
    HWND preview = nullptr;

    void SetUp() override
    {
        testState = MainState();
        dialogLog = DialogLog();
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN),
                                         nullptr, TestMainDialogProc, 0);
        ASSERT_TRUE(dialog);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        PumpMessages();
        thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
        preview = testState.previewWindow;
        ASSERT_TRUE(preview);
    }

    void TearDown() override
    {
        ClosePreview(testState.preview);
        DestroyWindow(testState.dialog);
        PumpMessages();
        testState = MainState();
    }

    unsigned Decodes() const { return testState.preview.decodeCount; }

    // The decodes kept for path's entry (without a turn), and the size of its picture.
    static unsigned DecodesOf(const std::wstring& path)
    {
        const CachedPicture* picture = FindPicture(testState.preview.cache, {path});
        return picture ? picture->decodes : 0;
    }
    static SIZE PictureSizeOf(const std::wstring& path)
    {
        const CachedPicture* picture = FindPicture(testState.preview.cache, {path});
        return picture ? SIZE{picture->width, picture->height} : SIZE{};
    }

    // Shows the preview window without drawing and lets every pending paint run, so
    // what a test draws afterwards stays on the screen.
    void ShowPreviewQuietly()
    {
        ShowWindow(preview, SW_SHOWNOACTIVATE);
        UpdateWindow(preview);
        PumpMessages();
    }

    // Fills the list and the list box in step, current (selected, focus rectangle) at
    // index, and lets the windows paint what the decoder brings.
    void SetList(const std::vector<std::wstring>& paths, int current = 0)
    {
        SendMessageW(testState.fileListBox, LB_RESETCONTENT, 0, 0);
        testState.sourceList.assign(paths.begin(), paths.end());
        for (const std::wstring& path : paths)
            SendMessageW(testState.fileListBox, LB_ADDSTRING, 0, LPARAM(path.c_str()));
        if (!paths.empty()) {
            SendMessageW(testState.fileListBox, LB_SETSEL, TRUE, current);
            SendMessageW(testState.fileListBox, LB_SETCARETINDEX, current, FALSE);
        }
        RefreshTestPreview();
        WaitForPreviewPictures();
    }

    // 0.bmp to 6.bmp, each 30 x 50 in imageColour.
    std::vector<std::wstring> SevenSolidImages()
    {
        std::vector<std::wstring> paths;
        for (int index = 0; index < 7; ++index)
            paths.push_back(SolidImage(30, 50, imageColour, (std::to_wstring(index) + L".bmp").c_str()));
        return paths;
    }

    std::wstring SolidImage(int width, int height, COLORREF colour = imageColour,
                            const wchar_t* name = L"solid.bmp")
    {
        const std::wstring path = folder.File(name);
        WriteSolidBmp(path, width, height, colour);
        return path;
    }
};

// Client size, image size, and where the image lands.
struct FitCase {
    int clientWidth, clientHeight, imageWidth, imageHeight;
    FittedRect expected;
};

const FitCase fitCases[] = {
    {100, 100, 300, 200, {0, 16, 100, 66}},
    // enlarged; x from the exact width 42.857..., not from the truncated 42
    {100, 100, 3, 7, {28, 0, 42, 100}},
    {320, 180, 720, 720, {70, 0, 180, 180}},
};

TEST(FitImageRect, ScalesToTheNearerEdgeAndCentres)
{
    for (const FitCase& row : fitCases) {
        SCOPED_TRACE(testing::Message() << row.imageWidth << "x" << row.imageHeight);
        const FittedRect fitted =
            FitImageRect(row.clientWidth, row.clientHeight, row.imageWidth, row.imageHeight);
        EXPECT_EQ(row.expected.x, fitted.x);
        EXPECT_EQ(row.expected.y, fitted.y);
        EXPECT_EQ(row.expected.width, fitted.width);
        EXPECT_EQ(row.expected.height, fitted.height);
    }
}

// Checks, from pixels read back through getPixel, that the rectangle holds the image's
// colour up to its edges and everything around it the button face.
template <typename GetPixelFn>
void ExpectFittedPicture(GetPixelFn getPixel, SIZE client, const FittedRect& r)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int midX = r.x + r.width / 2;
    const int midY = r.y + r.height / 2;
    EXPECT_EQ(imageColour, getPixel(midX, midY));
    EXPECT_EQ(imageColour, getPixel(r.x, midY));
    EXPECT_EQ(imageColour, getPixel(r.x + r.width - 1, midY));
    EXPECT_EQ(imageColour, getPixel(midX, r.y));
    EXPECT_EQ(imageColour, getPixel(midX, r.y + r.height - 1));
    if (r.x > 0) {
        EXPECT_EQ(face, getPixel(r.x - 1, midY));
        EXPECT_EQ(face, getPixel(0, midY));
    }
    if (r.x + r.width < client.cx) {
        EXPECT_EQ(face, getPixel(r.x + r.width, midY));
        EXPECT_EQ(face, getPixel(client.cx - 1, midY));
    }
    if (r.y > 0) {
        EXPECT_EQ(face, getPixel(midX, r.y - 1));
        EXPECT_EQ(face, getPixel(midX, 0));
    }
    if (r.y + r.height < client.cy) {
        EXPECT_EQ(face, getPixel(midX, r.y + r.height));
        EXPECT_EQ(face, getPixel(midX, client.cy - 1));
    }
}

// A memory bitmap of the given size, filled with the marker colour, selected into a DC.
struct MemoryCanvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    MemoryCanvas(int width, int height)
    {
        void* bits = nullptr;
        bitmap = CreateTopDownSection(UINT(width), UINT(height), &bits);
        previous = SelectObject(dc, bitmap);
        RECT all = {0, 0, width, height};
        HBRUSH marker = CreateSolidBrush(markerColour);
        FillRect(dc, &all, marker);
        DeleteObject(marker);
    }
    ~MemoryCanvas()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(dc, x, y); }
};

TEST_F(Preview, DrawsTheImageFittedOnTheButtonFace)
{
    for (const FitCase& row : fitCases) {
        SCOPED_TRACE(testing::Message() << row.imageWidth << "x" << row.imageHeight);
        HBITMAP image = DecodeImageFile(SolidImage(row.imageWidth, row.imageHeight).c_str());
        ASSERT_TRUE(image);
        MemoryCanvas canvas(row.clientWidth, row.clientHeight);
        DrawImageFitted(canvas.dc, {0, 0, row.clientWidth, row.clientHeight}, image);
        ExpectFittedPicture([&](int x, int y) { return canvas.Pixel(x, y); },
                            {row.clientWidth, row.clientHeight}, row.expected);
        DeleteObject(image);
    }
}

TEST_F(Preview, NoImageDrawsTheButtonFaceOnly)
{
    MemoryCanvas canvas(40, 30);
    DrawImageFitted(canvas.dc, {0, 0, 40, 30}, nullptr);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), canvas.Pixel(20, 15));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), canvas.Pixel(0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), canvas.Pixel(39, 29));
}

void ExpectShowsImage(HWND window, int width, int height)
{
    const SIZE client = ClientSize(window);
    ExpectFittedPicture([&](int x, int y) { return PixelOf(window, x, y); }, client,
                        FitImageRect(client.cx, client.cy, width, height));
}

// The current entry is the one with the focus rectangle, not the first selected one;
// its one decode (made ahead, as the next entry) serves both windows.
TEST_F(Preview, BothWindowsShowTheCaretEntryFromOneDecode)
{
    ShowPreviewQuietly();
    const std::wstring caretEntry = SolidImage(30, 50);
    SetList({SolidImage(30, 50, markerColour, L"first.bmp"), caretEntry}, 0);
    SendMessageW(testState.fileListBox, LB_SETCARETINDEX, 1, FALSE);
    ASSERT_EQ(1, SendMessageW(testState.fileListBox, LB_GETSELCOUNT, 0, 0));
    RefreshTestPreview();
    WaitForPreviewPictures();
    ExpectShowsImage(thumbnail, 30, 50);
    ExpectShowsImage(preview, 30, 50);
    EXPECT_EQ(1u, DecodesOf(caretEntry));
    EXPECT_EQ(2u, Decodes());
}

// The stored 24 x 16 picture tagged "row 0 at the right" is kept 16 x 24, its stored
// bottom-left block (yellow) shown top left; a transparent pixel is kept white.
TEST_F(Preview, KeptImageIsUprightAndOnWhite)
{
    SetList({std::wstring(QW_ORIENTATION_FIXTURES) + L"\\orientation_6.jpg"});
    BITMAP size = {};
    ASSERT_TRUE(GetObjectW(KeptPicture(testState.preview), sizeof size, &size));
    EXPECT_EQ(16, size.bmWidth);
    EXPECT_EQ(24, size.bmHeight);
    const uint32_t topLeft = PixelAt(KeptPicture(testState.preview), 3, 3);
    EXPECT_GT(topLeft >> 16 & 0xFF, 0xB0u) << std::hex << topLeft;   // red
    EXPECT_GT(topLeft >> 8 & 0xFF, 0xB0u) << std::hex << topLeft;    // green
    EXPECT_LT(topLeft & 0xFF, 0x60u) << std::hex << topLeft;         // blue

    SetList({FixturePath(L"rgba_3x2.png")});
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(KeptPicture(testState.preview), 2, 1));
    EXPECT_EQ(0xFFFF0000u, PixelAt(KeptPicture(testState.preview), 0, 0));
}

// Within a few levels of each channel: the halftone stretch blends only near edges.
bool NearColour(COLORREF got, COLORREF want)
{
    return std::abs(GetRValue(got) - GetRValue(want)) <= 24 &&
           std::abs(GetGValue(got) - GetGValue(want)) <= 24 &&
           std::abs(GetBValue(got) - GetBValue(want)) <= 24;
}

// Expects the thumbnail box to show each cell of a width x height grid of flat cells
// (cellSize pixels each) of the picture in want's colours, sampled at the cells' centres.
template <typename WantFn>
void ExpectThumbnailCells(HWND thumbnail, int width, int height, int cellSize, WantFn want)
{
    const SIZE client = ClientSize(thumbnail);
    const FittedRect r = FitImageRect(client.cx, client.cy, width, height);
    for (int y = cellSize / 2; y < height; y += cellSize) {
        for (int x = cellSize / 2; x < width; x += cellSize) {
            const COLORREF got = PixelOf(thumbnail, r.x + (2 * x + 1) * r.width / (2 * width),
                                         r.y + (2 * y + 1) * r.height / (2 * height));
            EXPECT_TRUE(NearColour(got, want(x, y)))
                << "at " << x << "," << y << ": " << std::hex << got << " for " << want(x, y);
        }
    }
}

COLORREF ColourOf(uint32_t bgra)
{
    return RGB(bgra >> 16 & 0xFF, bgra >> 8 & 0xFF, bgra & 0xFF);
}

// On the screen, for every tag: the thumbnail box shows each 8 x 8 block of the stored
// 24 x 16 picture where ImageMagick's -auto-orient puts it (upright_N.png).
TEST_F(Preview, ThumbnailShowsEveryTaggedPhotoUpright)
{
    const std::wstring fixtures = QW_ORIENTATION_FIXTURES;
    for (int tag = 1; tag <= 8; ++tag) {
        SCOPED_TRACE(testing::Message() << "tag " << tag);
        const std::wstring number = std::to_wstring(tag);
        SetList({fixtures + L"\\orientation_" + number + L".jpg"});
        HBITMAP upright = DecodeImageFile((fixtures + L"\\upright_" + number + L".png").c_str());
        ASSERT_TRUE(upright);
        BITMAP size = {};
        GetObjectW(upright, sizeof size, &size);
        ExpectThumbnailCells(thumbnail, size.bmWidth, size.bmHeight, 8,
                             [&](int x, int y) { return ColourOf(PixelAt(upright, x, y)); });
        DeleteObject(upright);
    }
}

// The colour of the top-left 8 x 8 block of the upright 16 x 24 orientation pictures,
// as window shows them.
COLORREF TopLeftBlockOf(HWND window)
{
    const SIZE client = ClientSize(window);
    const FittedRect r = FitImageRect(client.cx, client.cy, 16, 24);
    return PixelOf(window, r.x + r.width / 4, r.y + r.height / 6);
}

// A camera's photo shows its Exif thumbnail (in negated colours here) while the
// thumbnail box alone is shown, and the photo itself once the preview needs more.
TEST_F(Preview, ThumbnailBoxShowsTheCamerasThumbnailAndThePreviewThePhoto)
{
    const std::wstring photo = std::wstring(QW_ORIENTATION_FIXTURES) + L"\\camera_6.jpg";
    const COLORREF stored = RGB(0xE0, 0xE0, 0x20);
    const COLORREF negated = RGB(0x1F, 0x1F, 0xDF);
    SetList({photo});
    EXPECT_TRUE(NearColour(TopLeftBlockOf(thumbnail), negated)) << std::hex << TopLeftBlockOf(thumbnail);
    EXPECT_EQ(100, PictureSizeOf(photo).cx);
    EXPECT_EQ(150, PictureSizeOf(photo).cy);
    ShowPreviewQuietly();
    WaitForPreviewPictures();
    EXPECT_TRUE(NearColour(TopLeftBlockOf(preview), stored)) << std::hex << TopLeftBlockOf(preview);
    EXPECT_TRUE(NearColour(TopLeftBlockOf(thumbnail), stored));
    EXPECT_EQ(2u, DecodesOf(photo));
}

// The assembly's half-transparent picture composed over white, as the screen shows its
// 16 x 16 blocks: red at half alpha, transparent black, opaque blue.
const COLORREF halfTransparentOnWhite[3] = {RGB(228, 143, 158), RGB(255, 255, 255),
                                            RGB(32, 64, 192)};

TEST_F(Preview, ThumbnailShowsTransparencyOnWhite)
{
    SetList({std::wstring(QW_PDF_FIXTURES) + L"\\half_transparent.png"});
    ExpectThumbnailCells(thumbnail, 48, 16, 16,
                         [&](int x, int) { return halfTransparentOnWhite[x / 16]; });
}

// The same picture as a lossless WebP (cwebp -lossless -exact), which the platform
// cannot decode under Wine: libwebp's picture, in both windows, on white.
TEST_F(Preview, BothWindowsShowAWebpOnWhite)
{
    ShowPreviewQuietly();
    SetList({std::wstring(QW_WEBP_INPUTS) + L"\\half_transparent.webp"});
    for (HWND window : {thumbnail, preview})
        ExpectThumbnailCells(window, 48, 16, 16,
                             [&](int x, int) { return halfTransparentOnWhite[x / 16]; });
}

TEST_F(Preview, UndecodableFileLeavesTheButtonFaceAndIsNotTriedAgain)
{
    ShowPreviewQuietly();
    const std::wstring text = folder.File(L"notes.txt");
    ASSERT_TRUE(WriteBytes(text, "text", 4));
    SetList({text});
    for (HWND window : {thumbnail, preview}) {
        const SIZE client = ClientSize(window);
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelOf(window, client.cx / 2, client.cy / 2));
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelOf(window, 1, 1));
    }
    InvalidateRect(thumbnail, nullptr, FALSE);
    WaitForPreviewPictures();
    EXPECT_EQ(1u, Decodes());
}

TEST_F(Preview, EmptyListShowsTheButtonFace)
{
    ShowPreviewQuietly();
    SetList({SolidImage(30, 50)});
    ASSERT_EQ(imageColour, CentreOf(thumbnail));
    SendMessageW(testState.fileListBox, LB_RESETCONTENT, 0, 0);
    testState.sourceList.clear();
    RefreshTestPreview();
    WaitForPreviewPictures();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), CentreOf(thumbnail));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), CentreOf(preview));
    EXPECT_EQ(nullptr, KeptPicture(testState.preview));
}

// Resizing, repainting over a window, hiding and showing again redraw from the kept image.
TEST_F(Preview, RedrawsOfTheSameEntryDecodeNothing)
{
    ShowPreviewQuietly();
    SetList({SolidImage(30, 50)});
    ASSERT_EQ(1u, Decodes());
    for (int step = 0; step < 30; ++step) {
        SetWindowPos(preview, nullptr, 0, 0, 260 + step * 4, 200 + step * 3,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpMessages();
    }
    ExpectShowsImage(preview, 30, 50);

    // What another window left over both is painted over when the system asks.
    Paint(thumbnail, markerColour);
    Paint(preview, markerColour);
    RedrawWindow(testState.dialog, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ExpectShowsImage(thumbnail, 30, 50);
    ExpectShowsImage(preview, 30, 50);

    TogglePreviewWindow(testState.preview);
    TogglePreviewWindow(testState.preview);
    WaitForPreviewPictures();
    ExpectShowsImage(preview, 30, 50);
    RefreshTestPreview();
    WaitForPreviewPictures();
    EXPECT_EQ(1u, Decodes());
}

// Key presses already queued move the selection on before anything is decoded: only the
// entry they end on is, with its neighbours; the entries passed over are not.
TEST_F(Preview, SupersededSelectionChangesAreNotDecoded)
{
    ShowPreviewQuietly();
    const std::vector<std::wstring> paths = SevenSolidImages();
    SetList(paths, 0);
    ASSERT_EQ(2u, Decodes()) << "the first entry and the next";
    SetFocus(testState.fileListBox);
    for (int press = 0; press < 5; ++press) {
        PostMessageW(testState.fileListBox, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(testState.fileListBox, WM_KEYUP, VK_DOWN, 0xC0000001);
    }
    WaitForPreviewPictures();
    EXPECT_EQ(5, SendMessageW(testState.fileListBox, LB_GETCARETINDEX, 0, 0));
    EXPECT_EQ(paths[5], testState.preview.path);
    EXPECT_EQ(0u, DecodesOf(paths[2]));
    EXPECT_EQ(0u, DecodesOf(paths[3]));
    for (int index : {4, 5, 6})
        EXPECT_EQ(1u, DecodesOf(paths[size_t(index)])) << index;
    EXPECT_EQ(5u, Decodes());
    ExpectShowsImage(thumbnail, 30, 50);
}

LRESULT CaretIndex()
{
    return SendMessageW(testState.fileListBox, LB_GETCARETINDEX, 0, 0);
}

// While Down repeats nothing is decoded and both windows stay blank where nothing was
// decoded ahead; the entry it stops on is decoded once the key comes up.
TEST_F(Preview, HeldArrowKeyDecodesOnlyWhereItStops)
{
    ShowPreviewQuietly();
    const std::vector<std::wstring> paths = SevenSolidImages();
    SetList(paths, 0);
    SetForegroundWindow(testState.dialog);
    SetFocus(testState.fileListBox);
    PumpMessages();
    ASSERT_EQ(testState.fileListBox, GetFocus());

    PressKey(VK_DOWN, true);
    PumpUntil([] { return CaretIndex() == 1; });
    WaitForPreviewPictures();
    EXPECT_EQ(1u, DecodesOf(paths[2])) << "a single press is shown at once, its next decoded";
    const unsigned before = Decodes();
    for (int repeat = 0; repeat < 3; ++repeat)
        PressKey(VK_DOWN, true);
    PumpUntil([] { return CaretIndex() == 4; });
    PumpForTheWindowManager();
    EXPECT_EQ(before, Decodes()) << "nothing decoded while the key repeats";
    EXPECT_EQ(0u, DecodesOf(paths[3]));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), CentreOf(thumbnail));

    PressKey(VK_DOWN, false);
    PumpUntil([&] { return DecodesOf(paths[4]) == 1; });
    WaitForPreviewPictures();
    EXPECT_EQ(1u, DecodesOf(paths[4]));
    EXPECT_EQ(paths[4], testState.preview.path);
    ExpectShowsImage(thumbnail, 30, 50);
    ExpectShowsImage(preview, 30, 50);
}

TEST_F(Preview, ToggleShowsWithoutTakingTheFocusThenHides)
{
    SetList({SolidImage(30, 50)});
    SetForegroundWindow(testState.dialog);
    SetFocus(testState.fileListBox);
    PumpMessages();
    ASSERT_EQ(testState.fileListBox, GetFocus());
    ASSERT_FALSE(IsWindowVisible(preview));
    TogglePreviewWindow(testState.preview);
    PumpForTheWindowManager();
    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_EQ(testState.fileListBox, GetFocus());
    EXPECT_EQ(testState.dialog, GetActiveWindow());
    ExpectShowsImage(preview, 30, 50);
    TogglePreviewWindow(testState.preview);
    WaitForPreviewPictures();
    EXPECT_FALSE(IsWindowVisible(preview));
    EXPECT_EQ(1u, Decodes()) << "the picture at the file's own size serves both sizes";
}

void PressEscape(HWND window)
{
    SetForegroundWindow(window);
    PumpMessages();
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    PumpUntil([&] { return !IsWindowVisible(window); });
}

struct HideCase {
    const char* name;
    void (*hide)(HWND preview);
};

const HideCase hideCases[] = {
    {"WM_CLOSE", [](HWND preview) { SendMessageW(preview, WM_CLOSE, 0, 0); }},
    {"Close on the window menu",
     [](HWND preview) { SendMessageW(preview, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"Escape key-down", PressEscape},
};

TEST_F(Preview, ClosingHidesThePreviewWindowAndKeepsIt)
{
    for (const HideCase& row : hideCases) {
        SCOPED_TRACE(row.name);
        TogglePreviewWindow(testState.preview);
        PumpMessages();
        ASSERT_TRUE(IsWindowVisible(preview));
        RECT before;
        GetWindowRect(preview, &before);
        row.hide(preview);
        PumpMessages();
        EXPECT_TRUE(IsWindow(preview));
        EXPECT_EQ(preview, testState.previewWindow);
        EXPECT_FALSE(IsWindowVisible(preview));
        RECT after;
        GetWindowRect(preview, &after);
        EXPECT_TRUE(EqualRect(&before, &after));
        // and it comes back with the next toggle
        TogglePreviewWindow(testState.preview);
        PumpMessages();
        EXPECT_TRUE(IsWindowVisible(preview));
        GetWindowRect(preview, &after);
        EXPECT_TRUE(EqualRect(&before, &after));
        ShowWindow(preview, SW_HIDE);
    }
}

// A left click at the window's centre moved right by offset pixels.
void ClickAt(HWND window, int offset)
{
    RECT frame;
    GetWindowRect(window, &frame);
    ClickOnScreen((frame.left + frame.right) / 2 + offset, (frame.top + frame.bottom) / 2);
}

// A real click shows the preview and leaves the keyboard on the list, whose arrow keys
// then move the current entry; the next entry, decoded ahead at the preview's size,
// shows at once. Each entry is decoded once for each size it was wanted at: first the
// thumbnail box's, then the preview's.
TEST_F(Preview, ClickInTheThumbnailBoxTogglesAndLeavesTheKeysOnTheList)
{
    std::vector<std::wstring> paths;
    for (const wchar_t* name : {L"0.jpg", L"1.jpg", L"2.jpg"}) {
        paths.push_back(folder.File(name));
        ASSERT_TRUE(WriteSolidJpeg(paths.back(), 800, 600, imageColour));
    }
    SetList(paths, 0);
    EXPECT_EQ(100, PictureSizeOf(paths[0]).cx) << "1/8 covers the thumbnail box";
    EXPECT_EQ(100, PictureSizeOf(paths[1]).cx);
    EXPECT_EQ(0u, DecodesOf(paths[2]));
    SetForegroundWindow(testState.dialog);
    SetFocus(testState.fileListBox);
    PumpMessages();
    ASSERT_EQ(testState.fileListBox, GetFocus());

    ClickAt(thumbnail, -10);
    PumpUntil([] { return dialogLog.toggles == 1 && GetCapture() == nullptr; });
    PumpForTheWindowManager();
    WaitForPreviewPictures();
    EXPECT_EQ(1, dialogLog.toggles);
    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_TRUE(NearColour(CentreOf(preview), imageColour)) << std::hex << CentreOf(preview);
    // The preview came up without taking the activation from the main window, and the
    // edit control never saw the click: the focus is still on the list.
    EXPECT_EQ(testState.dialog, GetActiveWindow());
    EXPECT_EQ(nullptr, dialogLog.captureAtToggle);
    EXPECT_EQ(testState.fileListBox, GetFocus());
    const LONG previewWidth = ScaledWidthForBoth(thumbnail, preview, 800, 600);
    EXPECT_GT(previewWidth, 100);
    EXPECT_EQ(2u, DecodesOf(paths[0]));
    EXPECT_EQ(previewWidth, PictureSizeOf(paths[0]).cx) << "1/2 or 1 covers the preview";
    EXPECT_EQ(2u, DecodesOf(paths[1]));

    PressKey(VK_DOWN, true);
    PressKey(VK_DOWN, false);
    PumpUntil([] { return CaretIndex() == 1; });
    EXPECT_EQ(paths[1], testState.preview.path);
    EXPECT_TRUE(testState.preview.decoded) << "decoded ahead";
    PumpMessages();
    EXPECT_TRUE(NearColour(CentreOf(preview), imageColour));
    WaitForPreviewPictures();
    EXPECT_EQ(2u, DecodesOf(paths[0]));
    EXPECT_EQ(2u, DecodesOf(paths[1]));
    EXPECT_EQ(1u, DecodesOf(paths[2]));
    EXPECT_EQ(previewWidth, PictureSizeOf(paths[2]).cx);
    EXPECT_EQ(5u, Decodes());

    // Far enough from the first click not to make a double click, which the box ignores.
    ClickAt(thumbnail, 10);
    PumpUntil([] { return dialogLog.toggles == 2 && GetCapture() == nullptr; });
    EXPECT_EQ(2, dialogLog.toggles);
    EXPECT_FALSE(IsWindowVisible(preview));
    EXPECT_EQ(testState.fileListBox, GetFocus());
}

// Growing the preview past its picture decodes once more, at the larger scale; shrinking
// it, and growing it again within the larger picture, decode nothing.
TEST_F(Preview, GrowingThePreviewPastItsPictureDecodesOnceMore)
{
    const std::wstring photo = folder.File(L"photo.jpg");
    ASSERT_TRUE(WriteSolidJpeg(photo, 1600, 1200, imageColour));
    SetWindowPos(preview, nullptr, 0, 0, 180, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowPreviewQuietly();
    SetList({photo});
    ASSERT_EQ(1u, DecodesOf(photo));
    const SIZE small = PictureSizeOf(photo);
    EXPECT_EQ(200, small.cx) << "1/8 covers the thumbnail box and the small preview";

    const struct {
        int width, height;   // the preview window's frame
        unsigned decodes;    // of the entry, since the start
        LONG pictureWidth;
    } steps[] = {
        {700, 560, 2, 800},   // past 200 x 150: 1/2
        {300, 260, 2, 800},   // smaller: the larger picture stays
        {760, 620, 2, 800},   // still within 800 x 600
        {180, 150, 2, 800},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.width << " x " << step.height);
        SetWindowPos(preview, nullptr, 0, 0, step.width, step.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        WaitForPreviewPictures();
        EXPECT_EQ(step.decodes, DecodesOf(photo));
        EXPECT_EQ(step.pictureWidth, PictureSizeOf(photo).cx);
        EXPECT_TRUE(NearColour(CentreOf(preview), imageColour));
    }
    EXPECT_EQ(2u, Decodes());
}

// A window-manager resize that comes while the first picture is still being decoded
// waits for it: the smaller box it asks for is covered, so nothing is decoded again.
TEST_F(Preview, ShrinkingThePreviewDuringItsDecodeDecodesOnce)
{
    const std::wstring photo = folder.File(L"photo.jpg");
    ASSERT_TRUE(WriteSolidJpeg(photo, 6000, 4000, imageColour));
    SetWindowPos(preview, nullptr, 0, 0, 760, 620, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowPreviewQuietly();
    SendMessageW(testState.fileListBox, LB_ADDSTRING, 0, LPARAM(photo.c_str()));
    testState.sourceList.assign(1, photo);
    SendMessageW(testState.fileListBox, LB_SETSEL, TRUE, 0);
    RefreshTestPreview();
    UpdateWindow(thumbnail);
    ASSERT_TRUE(IsPreviewDecoding(testState.preview));
    SetWindowPos(preview, nullptr, 0, 0, 300, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(preview);
    WaitForPreviewPictures();
    EXPECT_EQ(1u, DecodesOf(photo));
    EXPECT_EQ(1u, Decodes());
    EXPECT_TRUE(NearColour(CentreOf(preview), imageColour));
}

// The preview comes up while the button is still down over the thumbnail box; the
// window manager's offer of the focus to the new window is refused all the same.
TEST_F(Preview, HeldClickInTheThumbnailBoxLeavesTheFocusOnTheList)
{
    SetList({SolidImage(30, 50)});
    SetForegroundWindow(testState.dialog);
    SetFocus(testState.fileListBox);
    PumpMessages();
    RECT frame;
    GetWindowRect(thumbnail, &frame);
    MovePointerTo((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    PressLeftButton(true);
    PumpUntil([] { return dialogLog.toggles == 1; });
    PumpForTheWindowManager();
    PressLeftButton(false);
    PumpUntil([] { return GetCapture() == nullptr; });
    PumpForTheWindowManager();
    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_EQ(testState.dialog, GetActiveWindow());
    EXPECT_EQ(testState.fileListBox, GetFocus());
}

// The toggle itself draws nothing; the preview paints its blank background.
TEST_F(Preview, ClickWithAnEmptyListTogglesAndDecodesNothing)
{
    Paint(thumbnail, markerColour);
    SendMessageW(thumbnail, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(thumbnail, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(1, dialogLog.toggles);
    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_EQ(markerColour, CentreOf(thumbnail));
    PumpMessages();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), CentreOf(preview));
    EXPECT_EQ(0u, Decodes());
}

TEST_F(Preview, ThumbnailBoxKeepsTheDesktopCursorAndShowsNoCaret)
{
    const HCURSOR desktopCursor =
        reinterpret_cast<HCURSOR>(GetClassLongPtrW(GetDesktopWindow(), GCLP_HCURSOR));
    ASSERT_NE(LoadCursorW(nullptr, IDC_IBEAM), desktopCursor);
    SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
    EXPECT_EQ(1, SendMessageW(thumbnail, WM_SETCURSOR, WPARAM(thumbnail),
                              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(desktopCursor, GetCursor());

    SetFocus(thumbnail);
    EXPECT_EQ(thumbnail, GetFocus());
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetCurrentThreadId(), &gui);
    EXPECT_NE(thumbnail, gui.hwndCaret);
}

TEST(PreviewTemplate, IsAHiddenResizableToolWindowWithoutControls)
{
    const DialogTemplate dialog = ReadDialogTemplate(GetModuleHandleW(nullptr), IDD_PREVIEW);
    ASSERT_TRUE(dialog.valid);
    EXPECT_EQ(0x80CC0048u, dialog.style);
    EXPECT_EQ(DWORD(WS_EX_TOOLWINDOW), dialog.exStyle);
    EXPECT_TRUE(dialog.items.empty());
    EXPECT_EQ(0, dialog.x);
    EXPECT_EQ(0, dialog.y);
    EXPECT_EQ(309, dialog.cx);
    EXPECT_EQ(176, dialog.cy);
    EXPECT_EQ(L"", dialog.menu);
    EXPECT_EQ(L"", dialog.windowClass);
    EXPECT_EQ(L"Preview", dialog.caption);
    ExpectShellDlgFont(dialog);
}

} // namespace
