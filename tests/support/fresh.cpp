#include "support/fresh.h"

#include "app/mainloop.h"
#include "app/settings.h"
#include "console/input.h"
#include "dialogs/selector.h"
#include "support/fresh_machine.h"
#include "system/files.h"
#include "system/reset.h"

platform::scripted::ScriptedHost& Fresh_Program() {
    platform::scripted::ScriptedHost& host = Fresh_Dos();
    System_Reset_State();
    Console_Reset_State();
    Selector_Reset_State();
    Settings_Reset_State();
    Ctrl_Reset_State();
    return host;
}
