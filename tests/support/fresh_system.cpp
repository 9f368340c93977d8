// Fresh_Program for the system's suite: the floors up to the system.
#include "platform/dos/dos.h"
#include "support/fresh.h"
#include "system/reset.h"

platform::scripted::ScriptedHost& Fresh_Program() {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    platform::dos::reset();
    System_Reset_State();
    return host;
}
