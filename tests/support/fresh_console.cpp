// Fresh_Program for the console's suite: the floors up to the console.
#include "console/input.h"
#include "platform/dos/dos.h"
#include "support/fresh.h"
#include "system/reset.h"

platform::scripted::ScriptedHost& Fresh_Program() {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    platform::dos::reset();
    System_Reset_State();
    Console_Reset_State();
    return host;
}
