#include "support/fresh_machine.h"

#include "platform/runtime.h"

platform::scripted::ScriptedHost& Fresh_Machine() {
    platform::scripted::ScriptedHost& host = platform::scripted::install_fresh();
    platform::clear_termination_request();
    return host;
}
