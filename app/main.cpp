#include <windows.h>
#include <objbase.h>

#include <memory>
#include <string>
#include <vector>

#include "app/accelerators.h"
#include "app/command_line.h"
#include "app/main_dialog.h"
#include "platform/handles.h"
#include "resources/resource.h"

// Exit code when the program cannot run: no main window (the loop would wait for
// nothing) or a failing message retrieval. A normal end returns the quit code, 0.
constexpr int EXIT_NOT_RUN = 1;

static void SetWindowIcons(HINSTANCE instance, HWND window)
{
    HANDLE large = LoadImageW(instance, MAKEINTRESOURCEW(IDI_LARGE), IMAGE_ICON, 32, 32,
                              LR_LOADTRANSPARENT);
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    HANDLE small = LoadImageW(instance, MAKEINTRESOURCEW(IDI_SMALL), IMAGE_ICON, 16, 16,
                              LR_LOADTRANSPARENT);
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

static int RunMessageLoop(HWND mainWindow, HACCEL accelerators)
{
    MSG message = {};
    for (;;) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == -1)
            return EXIT_NOT_RUN;
        if (result == 0)
            break;
        DispatchAppMessage(mainWindow, accelerators, &message);
    }
    return static_cast<int>(message.wParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // The imaging codecs are COM objects and fail on a thread without COM.
    const ComApartment com;
    HACCEL accelerators = CreateAppAccelerators();
    // Outlives the dialog, whose record it is.
    const auto state = std::make_unique<MainState>();
    HWND mainWindow = CreateMainDialog(instance, *state);
    if (!mainWindow)
        return EXIT_NOT_RUN;
    // Files from Explorer's Send To or dropped on the program's icon, as a drop of them.
    const std::vector<std::wstring> startPaths = PathsFromCommandLine(GetCommandLineW());
    if (!startPaths.empty())
        AddStartPaths(*state, startPaths);
    ShowWindow(mainWindow, SW_SHOW);
    SetWindowIcons(instance, mainWindow);
    return RunMessageLoop(mainWindow, accelerators);
}
