#include "app/reset.h"

#include "app/mainloop.h"
#include "app/settings.h"
#include "console/input.h"
#include "dialogs/known_images.h"
#include "dialogs/selector.h"
#include "platform/dos/dos.h"
#include "system/reset.h"

void Program_Reset_State() {
    platform::dos::reset();
    System_Reset_State();
    Console_Reset_State();
    Selector_Reset_State();
    Known_Images_Reset();
    Settings_Reset_State();
    Ctrl_Reset_State();
}
