// Test support for the emulated PC's own suites: a new machine and a new
// scripted host, with nothing of the system above them.
#pragma once

#include "platform/runtime.h"
#include "platform/scripted/scripted_host.h"

// Installs a new scripted host on a reset machine and forgets any termination
// request; returns the host for the test to script.
platform::scripted::ScriptedHost& Fresh_Machine();

// Fresh_Machine, and the DOS layer as just started (no handles, no searches).
platform::scripted::ScriptedHost& Fresh_Dos();
