#include "app/accelerators.h"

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
