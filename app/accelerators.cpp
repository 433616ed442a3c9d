#include "app/accelerators.h"

#include "app/app_state.h"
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
    };
    return CreateAcceleratorTableW(entries, 6);
}

static bool IsEscapeForPreview(const MSG& message)
{
    const bool escape = message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE;
    return escape && appState.previewWindow &&
           (message.hwnd == appState.previewWindow || IsChild(appState.previewWindow, message.hwnd));
}

bool TranslateAppMessage(HWND mainWindow, HACCEL accelerators, MSG* message)
{
    if (!IsEscapeForPreview(*message) && TranslateAcceleratorW(mainWindow, accelerators, message))
        return true;
    return IsDialogMessageW(mainWindow, message) != FALSE;
}
