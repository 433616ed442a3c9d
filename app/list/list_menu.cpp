#include "app/list/list_menu.h"

#include <windowsx.h>

#include "app/list/list_order.h"
#include "platform/handles.h"
#include "resources/resource.h"

namespace {

// Below the left end of the entry with the focus rectangle, else at the list's top left
// corner, in screen coordinates.
POINT KeyboardMenuPoint(HWND listBox)
{
    RECT client = {};
    GetClientRect(listBox, &client);
    POINT point = {client.left, client.top};
    RECT item = {};
    const LRESULT caret = SendMessageW(listBox, LB_GETCARETINDEX, 0, 0);
    if (caret >= 0 &&
        SendMessageW(listBox, LB_GETITEMRECT, caret, reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
        item.bottom > client.top && item.bottom <= client.bottom)
        point = {item.left, item.bottom};
    ClientToScreen(listBox, &point);
    return point;
}

// As Explorer does: the menu is for the entry clicked, or for the selection it is in.
void SelectClickedItem(HWND listBox, POINT screenPoint)
{
    POINT client = screenPoint;
    ScreenToClient(listBox, &client);
    const LRESULT hit = SendMessageW(listBox, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
    if (HIWORD(hit) != 0)
        return;
    const int item = LOWORD(hit);
    if (SendMessageW(listBox, LB_GETSEL, item, 0) <= 0)
        SelectItem(listBox, item, true);
}

}  // namespace

void ShowListMenu(HWND dialog, HWND listBox, LPARAM screenPoint, const ListMenuState& state)
{
    POINT point = {GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (point.x == -1 && point.y == -1)
        point = KeyboardMenuPoint(listBox);
    else
        SelectClickedItem(listBox, point);
    TrackListMenu(dialog, point, state);
}

void TrackListMenu(HWND dialog, POINT screenPoint, const ListMenuState& state)
{
    const OwnedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDM_LIST_MENU)));
    HMENU popup = menu ? GetSubMenu(menu.get(), 0) : nullptr;
    if (!popup)
        return;
    EnableMenuItem(popup, CMD_UNDO, MF_BYCOMMAND | (state.canUndo ? MF_ENABLED : MF_GRAYED));
    // 表示 is the menu's last item, its views in the order of their ids.
    HMENU views = GetSubMenu(popup, GetMenuItemCount(popup) - 1);
    if (views && state.viewCommand != 0)
        CheckMenuRadioItem(views, CMD_VIEW_EXTRA_LARGE, CMD_VIEW_LIST, state.viewCommand,
                           MF_BYCOMMAND);
    const UINT command = UINT(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                               screenPoint.x, screenPoint.y, dialog, nullptr));
    if (command != 0)
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}
