#include "platform/dos/dos.h"
#include "support/fresh_machine.h"

platform::scripted::ScriptedHost& Fresh_Dos() {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    platform::dos::reset();
    return host;
}
