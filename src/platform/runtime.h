// The process-wide state of the emulated PC: the one machine, the host it is
// shown on, and the request of the user's session to end.
#pragma once

#include <memory>

#include "platform/host.h"
#include "platform/machine.h"

namespace platform {

// The host in use. Tolvane's main installs the terminal; tests and tools
// install a script. Asking for the host before one is installed is a fault
// of the caller: the process says so and aborts. Installing a host starts
// the machine's record of the waits afresh, as its times are the host's.
Host& host();
void install_host(std::unique_ptr<Host> h);
bool host_installed();
Machine& pc();

// Set when the user's session asks the program to end (hangup, termination,
// interrupt). Waits for a key then deliver Esc, so that every loop gets to
// look at it; the main screen saves the settings and quits.
bool termination_requested();
void request_termination();
void clear_termination_request();

}  // namespace platform
