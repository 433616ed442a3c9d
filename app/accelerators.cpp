#include "app/accelerators.h"

#include <iterator>

#include "app/main_state.h"
#include "resources/resource.h"

HACCEL CreateAppAccelerators()
{
    // The button ids double as command ids, so a key and its button take one path.
    ACCEL entries[] = {
        {FVIRTKEY, VK_ESCAPE, CMD_CLOSE},
        {FVIRTKEY, VK_DELETE, IDC_DELETE},
        {FVIRTKEY | FCONTROL, VK_UP, IDC_UP},
        {FVIRTKEY | FCONTROL, VK_DOWN, IDC_DOWN},
        {FVIRTKEY | FCONTROL, 'A', CMD_SELECT_ALL},
        {FVIRTKEY, VK_HOME, CMD_SELECT_ALL},
        {FVIRTKEY | FCONTROL, 'R', CMD_TURN_RIGHT},
        {FVIRTKEY | FCONTROL, 'L', CMD_TURN_LEFT},
        {FVIRTKEY | FCONTROL, 'Z', CMD_UNDO},
        {FVIRTKEY | FCONTROL, 'Y', CMD_REDO},
        {FVIRTKEY | FCONTROL, VK_HOME, CMD_MOVE_TO_TOP},
        {FVIRTKEY | FCONTROL, VK_END, CMD_MOVE_TO_END},
        {FVIRTKEY | FCONTROL | FSHIFT, '1', CMD_VIEW_EXTRA_LARGE},
        {FVIRTKEY | FCONTROL | FSHIFT, '2', CMD_VIEW_LARGE},
        {FVIRTKEY | FCONTROL | FSHIFT, '3', CMD_VIEW_MEDIUM},
        {FVIRTKEY | FCONTROL | FSHIFT, '5', CMD_VIEW_LIST},
    };
    return CreateAcceleratorTableW(entries, int(std::size(entries)));
}

static bool IsEscapeForPreview(HWND mainWindow, const MSG& message)
{
    const bool escape = message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE;
    // Without a state or a preview window the answer is false, and Escape stays an accelerator.
    const MainState* state = escape ? MainStateOf(mainWindow) : nullptr;
    const HWND preview = state ? state->previewWindow : nullptr;
    // IsChild is false for the preview window itself, hence the separate comparison.
    return preview && (message.hwnd == preview || IsChild(preview, message.hwnd));
}

bool TranslateAppMessage(HWND mainWindow, HACCEL accelerators, MSG* message)
{
    // Escape is tested first because TranslateAcceleratorW has already sent CMD_CLOSE by the time
    // it returns.
    if (!IsEscapeForPreview(mainWindow, *message) && TranslateAcceleratorW(mainWindow, accelerators, message))
        return true;
    return IsDialogMessageW(mainWindow, message) != FALSE;
}

void DispatchAppMessage(HWND mainWindow, HACCEL accelerators, MSG* message)
{
    if (TranslateAppMessage(mainWindow, accelerators, message))
        return;
    TranslateMessage(message);
    DispatchMessageW(message);
}
