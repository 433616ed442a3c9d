#include "app/main_dialog.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cwchar>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/about_dialog.h"
#include "app/create/create_command.h"
#include "app/create/folder_pdfs.h"
#include "app/list/drop_walks.h"
#include "app/list/file_list.h"
#include "app/list/list_drag.h"
#include "app/list/list_history.h"
#include "app/list/list_menu.h"
#include "app/list/list_order.h"
#include "app/list/list_sort.h"
#include "app/list/status_line.h"
#include "app/list/grid_layout.h"
#include "app/list/thumbnail_grid.h"
#include "app/main_layout.h"
#include "app/preview/preview.h"
#include "app/preview/preview_window.h"
#include "app/preview/thumbnail_box.h"
#include "app/settings_dialog.h"
#include "imagelist/folder_walk.h"
#include "resources/resource.h"
#include "settings/settings_file.h"

namespace {

// Where a drop lands when it is not on an entry.
constexpr int kAtEnd = -1;
// A drop waits this long for its walk (milliseconds) and lands at once; a longer walk
// lands when its worker reports, the window answering meanwhile.
constexpr DWORD kWalkWait = 500;
// A walked drop that may not land yet is tried again at this pace.
constexpr UINT_PTR kLandDropsTimerId = 2;
constexpr UINT kLandDropsRetry = 100;  // milliseconds

MainState& StateOf(HWND dialog)
{
    return *MainStateOf(dialog);
}

bool IsGridShown(const MainState& state)
{
    return state.grid && (GetWindowLongPtrW(state.grid, GWL_STYLE) & WS_VISIBLE);
}

// The view of the list that shows: the grid or the list box.
HWND ShownList(const MainState& state)
{
    return IsGridShown(state) ? state.grid : state.fileListBox;
}

// After a change the grid shows: see FollowList.
void FollowInGrid(const MainState& state, bool fromListTop)
{
    if (IsGridShown(state))
        FollowList(state.grid, fromListTop);
}

// The view as it is now, the grid's size as Ctrl and the wheel left it.
ViewSettings CurrentView(const MainState& state)
{
    return {state.view.view, state.grid ? GridThumbSize(state.grid) : state.view.thumbSize};
}

// The 表示 item a view is, a size between two of the grid's taking the nearer.
UINT ViewCommandOf(const ViewSettings& view)
{
    if (view.view == EntryView::Names)
        return CMD_VIEW_LIST;
    if (view.thumbSize * 2 >= kExtraLargeThumbs + kLargeThumbs)
        return CMD_VIEW_EXTRA_LARGE;
    return view.thumbSize * 2 >= kLargeThumbs + kMediumThumbs ? CMD_VIEW_LARGE : CMD_VIEW_MEDIUM;
}

// Hidden behind the grid, the list box is one entry high: a list box keeps its last
// page full, so only then does it take every first entry in view the grid gives it, and
// undo's record of the view is the grid's own.
void ShrinkHiddenList(HWND listBox)
{
    const LRESULT itemHeight = SendMessageW(listBox, LB_GETITEMHEIGHT, 0, 0);
    RECT rect = {};
    GetWindowRect(listBox, &rect);
    SetWindowPos(listBox, nullptr, 0, 0, rect.right - rect.left,
                 int(itemHeight > 0 ? itemHeight : 1) + 2 * GetSystemMetrics(SM_CYEDGE),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows the list as view says. The list box keeps the entries, their selection, the
// current entry and the first in view for both, so the view that comes shows them as
// the other did; the keyboard goes with the list when it had it.
void ShowEntryView(MainState& state, const ViewSettings& view)
{
    if (!state.grid)
        return;
    const HWND focus = GetFocus();
    const bool listHadFocus = focus == state.fileListBox || focus == state.grid;
    state.view = view;
    SetGridThumbSize(state.grid, view.thumbSize);
    const bool toGrid = view.view == EntryView::Grid;
    // The grid takes the list's first entry in view before anything can move it.
    if (toGrid)
        FollowList(state.grid, true);
    ShowWindow(toGrid ? state.grid : state.fileListBox, SW_SHOW);
    ShowWindow(toGrid ? state.fileListBox : state.grid, SW_HIDE);
    ArrangeMainControls(state.dialog, state.layout);
    if (toGrid)
        ShrinkHiddenList(state.fileListBox);
    if (listHadFocus)
        SetFocus(ShownList(state));
}

// The preview window, placed without activation: under Wine a hidden window would
// otherwise be activated and deactivated again, taking the focus for a moment.
void OpenPreviewWindow(MainState& state)
{
    const PreviewPlacement placement = LoadPreviewPlacement(state.settingsPath);
    state.previewWindow = CreatePreviewWindow(state.dialog, state.preview);
    state.preview.window = state.previewWindow;
    SetWindowPos(state.previewWindow, nullptr, placement.preview_x, placement.preview_y,
                 placement.preview_width, placement.preview_height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Start-up steps test no results: a missing working folder or settings file costs nothing.
void OnInitDialog(HWND dialog, LPARAM stateParam)
{
    SetWindowLongPtrW(dialog, DWLP_USER, stateParam);
    MainState& state = StateOf(dialog);
    state.dialog = dialog;
    state.fileListBox = GetDlgItem(dialog, IDC_FILE_LIST);
    MakeDraggableList(state.fileListBox);
    state.grid = CreateThumbnailGrid(state.fileListBox, state.sourceList, state.view.thumbSize);
    state.preview.owner = dialog;
    state.preview.thumbnail = GetDlgItem(dialog, IDC_THUMBNAIL);
    MakeThumbnailBox(state.preview.thumbnail, state.preview);
    DragAcceptFiles(dialog, TRUE);
    AddAboutItem(dialog);

    GetTempPathW(MAX_PATH, state.workFolder);
    PathCombineW(state.workFolder, state.workFolder, L"Quirewick");
    CreateDirectoryW(state.workFolder, nullptr);

    state.settingsPath = SettingsPathBesideExe();
    OpenPreviewWindow(state);
    state.settings = LoadSettings(state.settingsPath);
    state.layout = RecordMainLayout(dialog);
    ShowEntryView(state, LoadViewSettings(state.settingsPath));
    RestoreMainPlacement(dialog, state.settingsPath);
    StartStatusLine(state.statusLine, dialog, GetDlgItem(dialog, IDC_STATUS_LINE));
    UpdateStatusLine(state.statusLine, state.sourceList, state.settings);
}

RECT NormalRect(HWND window)
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(window, &placement);
    return placement.rcNormalPosition;
}

// Asks nothing, whatever the list holds; the list itself is not kept.
void OnClose(HWND dialog)
{
    MainState& state = StateOf(dialog);
    SaveSettings(state.settingsPath, NormalRect(state.previewWindow), MainNormalRect(dialog),
                 state.settings);
    SaveViewSettings(state.settingsPath, CurrentView(state));
    // The decoder is joined before the record it reports to goes.
    ClosePreview(state.preview);
    // Only an empty folder goes; anything left inside stays where it is.
    RemoveDirectoryW(state.workFolder);
    // Also destroys the owned preview window; WM_DESTROY arrives within this call.
    DestroyWindow(dialog);
}

// The grid follows too: it shows the selection the list box holds.
void RefreshPreviewOf(MainState& state)
{
    FollowInGrid(state, false);
    RefreshPreview(state.preview, EntriesAround(state.fileListBox, state.sourceList));
}

// After every change to the list or its selection: what shows the list follows it.
void OnListChanged(MainState& state)
{
    KeepListChange(ListedEntriesOf(state));
    RefreshPreviewOf(state);
    UpdateStatusLine(state.statusLine, state.sourceList, state.settings);
}

// A folder's name only becomes the output name when the name and ".pdf" fit the buffer.
void NameOutputAfterFolders(MainState& state, const std::vector<std::wstring>& folders)
{
    for (const std::wstring& folder : folders) {
        const std::wstring name = std::wstring(PathFindFileNameW(folder.c_str())) + L".pdf";
        if (name.size() < std::size(state.outputPath)) {
            wcscpy_s(state.outputPath, name.c_str());
            state.droppedFolder = folder;
            return;
        }
    }
}

// Where every drop lands, before entry index (kAtEnd: at the end), its files
// becoming the selection; texts are theirs, made ahead.
void LandDrop(MainState& state, const DroppedItems& items, const EntryTexts& texts, int index)
{
    RememberForUndo(ListedEntriesOf(state));
    state.outputPath[0] = L'\0';
    InsertEntries(state.fileListBox, state.sourceList, index, items.files, texts);
    NameOutputAfterFolders(state, items.folders);
}

// A drop may land only while the list is the user's alone: no modal window works on
// the record (the dialog is disabled), no drag holds the mouse and no menu is open, so
// that a drop never becomes the selection a drag or a menu command is working on.
bool MayLandDrops(HWND dialog)
{
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    const bool busy = GetGUIThreadInfo(GetCurrentThreadId(), &thread) &&
                      (thread.hwndCapture || (thread.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)));
    return IsWindowEnabled(dialog) && !busy;
}

// Lands the drops whose walks are done, in drop order, waiting up to wait milliseconds
// for the oldest; while they may not land, a timer tries again.
void LandWalkedDrops(MainState& state, DWORD wait)
{
    if (state.dropWalks.empty()) {
        KillTimer(state.dialog, kLandDropsTimerId);
        return;
    }
    if (!MayLandDrops(state.dialog)) {
        SetTimer(state.dialog, kLandDropsTimerId, kLandDropsRetry, nullptr);
        return;
    }
    KillTimer(state.dialog, kLandDropsTimerId);
    while (const std::unique_ptr<DropWalk> walked = TakeWalkedDrop(state.dropWalks, wait)) {
        LandDrop(state, walked->items, walked->texts, walked->index);
        OnListChanged(state);
    }
}

void AddPathsAt(MainState& state, std::vector<std::wstring> paths, int index)
{
    StartDropWalk(state.dropWalks, state.dialog, std::move(paths), index,
                  ListFont(state.fileListBox));
    LandWalkedDrops(state, kWalkWait);
}

// A change to the entries, on the list box and the list, that Ctrl+Z undoes.
template <typename Change>
void ChangeList(MainState& state, Change change)
{
    RememberForUndo(ListedEntriesOf(state));
    change(state.fileListBox, state.sourceList);
    OnListChanged(state);
}

void OnCommand(HWND dialog, WPARAM wParam)
{
    MainState& state = StateOf(dialog);
    const WORD command = LOWORD(wParam);
    const WORD notification = HIWORD(wParam);
    switch (command) {
    case CMD_CLOSE:
        // Sent, not posted: the close runs to its end before this returns.
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        break;
    case CMD_SELECT_ALL:
        SelectAll(state.fileListBox);
        FollowInGrid(state, false);
        break;
    case IDC_FILE_LIST:
        // The selection moves; the entries, and so the status line, stay.
        if (notification == LBN_SELCHANGE)
            RefreshPreviewOf(state);
        break;
    case IDC_UP:
        ChangeList(state, MoveSelectionUp);
        break;
    case IDC_DOWN:
        ChangeList(state, MoveSelectionDown);
        break;
    case IDC_DELETE:
        ChangeList(state, DeleteSelection);
        break;
    case CMD_TURN_RIGHT:
        ChangeList(state, [](HWND list, SourceList& entries) { TurnSelection(list, entries, 1); });
        break;
    case CMD_TURN_LEFT:
        ChangeList(state, [](HWND list, SourceList& entries) { TurnSelection(list, entries, -1); });
        break;
    case CMD_SORT_BY_NAME:
        ChangeList(state, SortByName);
        break;
    case CMD_SORT_BY_DATE:
        ChangeList(state, [dialog](HWND list, SourceList& entries) {
            SortByDate(dialog, list, entries);
        });
        break;
    case CMD_REVERSE:
        ChangeList(state, ReverseEntries);
        break;
    // What was in view comes back with the list, in the grid too.
    case CMD_UNDO:
        if (UndoListChange(ListedEntriesOf(state))) {
            FollowInGrid(state, true);
            OnListChanged(state);
        }
        break;
    case CMD_REDO:
        if (RedoListChange(ListedEntriesOf(state))) {
            FollowInGrid(state, true);
            OnListChanged(state);
        }
        break;
    case CMD_VIEW_EXTRA_LARGE:
        ShowEntryView(state, {EntryView::Grid, kExtraLargeThumbs});
        break;
    case CMD_VIEW_LARGE:
        ShowEntryView(state, {EntryView::Grid, kLargeThumbs});
        break;
    case CMD_VIEW_MEDIUM:
        ShowEntryView(state, {EntryView::Grid, kMediumThumbs});
        break;
    case CMD_VIEW_LIST:
        ShowEntryView(state, {EntryView::Names, CurrentView(state).thumbSize});
        break;
    case CMD_MOVE_TO_TOP:
        ChangeList(state, MoveSelectionToTop);
        break;
    case CMD_MOVE_TO_END:
        ChangeList(state, MoveSelectionToEnd);
        break;
    case CMD_FOLDER_PDFS:
        RunFolderPdfsCommand(dialog, state.sourceList, state.settings, state.workFolder);
        break;
    case IDC_CREATE:
        if (!state.sourceList.empty())
            RunCreateCommand(dialog, CreateJobOf(state));
        break;
    case IDC_SETTINGS:
        RunSettingsDialog(dialog, state.settings);
        // The size depends on the paper, the resolution limit and the quality, which may
        // have changed.
        UpdateStatusLine(state.statusLine, state.sourceList, state.settings);
        break;
    }
}

// The point is in the dialog's client area; on the list it lands by the entry under it.
int DropIndexOf(const MainState& state, HDROP drop)
{
    POINT point = {};
    if (!DragQueryPoint(drop, &point))
        return kAtEnd;
    const HWND shown = ShownList(state);
    MapWindowPoints(state.dialog, shown, &point, 1);
    return shown == state.grid ? GridDropIndexAt(state.grid, point)
                               : DropIndexAt(state.fileListBox, point);
}

// The list takes the keyboard after a drop, so the arrow keys walk the new entries.
void OnDropFiles(HWND dialog, HDROP drop)
{
    MainState& state = StateOf(dialog);
    const int index = DropIndexOf(state, drop);
    AddPathsAt(state, TakeDroppedPaths(drop), index);
    SetFocus(ShownList(state));
}

void OnMoveSelection(HWND dialog, WPARAM gap)
{
    ChangeList(StateOf(dialog), [gap](HWND list, SourceList& entries) {
        MoveSelectionTo(list, entries, gap);
    });
}

void OnContextMenu(HWND dialog, HWND target, LPARAM screenPoint)
{
    MainState& state = StateOf(dialog);
    const ListMenuState menu = {CanUndoListChange(state.history), ViewCommandOf(CurrentView(state))};
    if (target == state.fileListBox)
        ShowListMenu(dialog, state.fileListBox, screenPoint, menu);
    else if (target == state.grid)
        TrackListMenu(dialog, GridMenuPoint(state.grid, screenPoint), menu);
}

// Messages that come while the dialog is being made, before its record is set, are
// left to the dialog manager.
void OnSize(HWND dialog)
{
    if (MainState* state = MainStateOf(dialog))
        ArrangeMainControls(dialog, state->layout);
}

void OnGetMinMaxInfo(HWND dialog, LPARAM limits)
{
    if (MainState* state = MainStateOf(dialog))
        LimitMainWindowSize(dialog, state->layout, reinterpret_cast<MINMAXINFO*>(limits));
}

// Workers still running end before the record they report to can go.
void OnDestroy(HWND dialog)
{
    MainState& state = StateOf(dialog);
    state.dropWalks.clear();
    StopStatusLine(state.statusLine);
    PostQuitMessage(0);
}

// The dialog manager rescales the dialog and its controls after this, but the thumbnail
// box repaints only the part it gains: the whole box is drawn again, fitted anew.
void OnDpiChanged(HWND dialog)
{
    InvalidateRect(GetDlgItem(dialog, IDC_THUMBNAIL), nullptr, FALSE);
}

void OnTimer(HWND dialog, WPARAM timer)
{
    if (timer == kKeyUpTimerId)
        OnKeyUpPoll(StateOf(dialog).preview);
    else if (timer == kLandDropsTimerId)
        LandWalkedDrops(StateOf(dialog), 0);
}

// The system's own commands are left to the dialog manager.
bool OnSysCommand(HWND dialog, WPARAM command)
{
    if ((command & 0xFFF0) != CMD_ABOUT)
        return false;
    RunAboutDialog(dialog);
    return true;
}

// WM_INITDIALOG returns TRUE: the dialog manager gives the focus to the first control in
// the tab order, the list. WM_SYSCOMMAND returns TRUE for バージョン情報, which it
// handles; every other message returns FALSE, so no message result of our own is set.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog, lParam);
        return TRUE;
    case WM_CLOSE:
        OnClose(dialog);
        return FALSE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    case WM_COMMAND:
        OnCommand(dialog, wParam);
        return FALSE;
    case WM_DROPFILES:
        OnDropFiles(dialog, reinterpret_cast<HDROP>(wParam));
        return FALSE;
    case MSG_MOVE_SELECTION:
        OnMoveSelection(dialog, wParam);
        return FALSE;
    case WM_SYSCOMMAND:
        return OnSysCommand(dialog, wParam);
    case WM_CONTEXTMENU:
        OnContextMenu(dialog, reinterpret_cast<HWND>(wParam), lParam);
        return FALSE;
    case MSG_TOGGLE_PREVIEW:
        TogglePreviewWindow(StateOf(dialog).preview);
        return FALSE;
    case MSG_PICTURE_DECODED:
        OnPictureDecoded(StateOf(dialog).preview);
        return FALSE;
    case WM_DPICHANGED:
        OnDpiChanged(dialog);
        return FALSE;
    case WM_TIMER:
        OnTimer(dialog, wParam);
        return FALSE;
    case WM_SIZE:
        OnSize(dialog);
        return FALSE;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(dialog, lParam);
        return FALSE;
    case MSG_DROP_WALKED:
        LandWalkedDrops(StateOf(dialog), 0);
        return FALSE;
    case MSG_STATUS_MEASURED: {
        MainState& state = StateOf(dialog);
        OnStatusMeasured(state.statusLine, state.sourceList, state.settings);
        return FALSE;
    }
    }
    return FALSE;
}

}  // namespace

void AddDroppedItems(MainState& state, HDROP drop)
{
    const DroppedItems items = ExpandDroppedPaths(TakeDroppedPaths(drop));
    LandDrop(state, items, MakeEntryTexts(items.files, ListFont(state.fileListBox)), kAtEnd);
}

void AddStartPaths(MainState& state, const std::vector<std::wstring>& paths)
{
    AddPathsAt(state, paths, kAtEnd);
}

HWND CreateMainDialog(HINSTANCE instance, MainState& state)
{
    return CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                              reinterpret_cast<LPARAM>(&state));
}
