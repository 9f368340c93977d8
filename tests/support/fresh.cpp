// Fresh_Program for the program's suites: every floor, the app's included.
#include "support/fresh.h"

#include "app/reset.h"
#include "dialogs/known_images.h"
#include "support/fresh_machine.h"

platform::scripted::ScriptedHost& Fresh_Program() {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    Program_Reset_State();
    // The tests ask no emulator for its database; those that want one hand it in.
    Known_Images_Take(nullptr, "the tests ask stella for none");
    return host;
}
