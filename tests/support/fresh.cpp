// Fresh_Program for the program's suites: every floor, the app's included.
#include "support/fresh.h"

#include "app/reset.h"
#include "support/fresh_machine.h"

platform::scripted::ScriptedHost& Fresh_Program() {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    Program_Reset_State();
    return host;
}
