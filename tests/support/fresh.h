// Test support: every test starts from a freshly started program.
#pragma once

#include "support/fresh_machine.h"

// Resets the emulated PC, the DOS layer and every global of the system, and
// installs a new scripted host, which it returns for the test to script.
platform::scripted::ScriptedHost& Fresh_Program();
