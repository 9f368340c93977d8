// Test support: every test starts from a freshly started program.
#pragma once

#include "support/fresh_machine.h"

// Resets the emulated PC, the DOS layer and every floor of the system the
// suite links, and installs a new scripted host, which it returns for the
// test to script. Each floor's support library gives its own: the system's
// suite resets up to the system (fresh_system.cpp), the console's up to the
// console, and so on to the whole program (fresh.cpp); a suite links one.
platform::scripted::ScriptedHost& Fresh_Program();
