// Fresh_Program for the dialogs' suite: the floors up to the dialogs.
#include "console/input.h"
#include "dialogs/known_images.h"
#include "dialogs/selector.h"
#include "platform/dos/dos.h"
#include "support/fresh.h"
#include "system/reset.h"

platform::scripted::ScriptedHost& Fresh_Program() {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    platform::dos::reset();
    System_Reset_State();
    Console_Reset_State();
    Selector_Reset_State();
    Known_Images_Reset();
    // The tests ask no emulator for its database; those that want one hand it in.
    Known_Images_Take(nullptr, "the tests ask stella for none");
    return host;
}
