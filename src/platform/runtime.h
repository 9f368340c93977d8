// The process-wide state of the emulated PC: the one machine, the host it is
// shown on, and the request of the user's session to end.
#pragma once

#include <memory>
#include <span>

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

// The allocator's policy for the whole process, set once at its start before
// any thread runs: blocks from 128 KiB on are mapped from the system and
// given back when freed, and so is a free top of the heap from that size on.
// glibc would raise that bound to the size of the biggest block freed so far
// (a big folder's temporaries, megabytes), and what is freed below it (the
// list the selector sorts once the folder is read, among others) would stay
// the process's memory for the rest of its run.
void set_allocator_policy();

// Set when the user's session asks the program to end (hangup, termination,
// interrupt). Waits for a key then deliver Esc, so that every loop gets to
// look at it; the main screen saves the settings and quits.
bool termination_requested();
void request_termination();
void clear_termination_request();

// The signals by which the session asks the program to end: termination,
// hangup, interrupt and quit.
std::span<const int> ending_signals();

// While one lives, those signals wait: a save in hand is made whole (its new
// file renamed into place or removed) before a second request to end, which
// means now, takes the program down. Not nested.
class EndingsHeld {
public:
    EndingsHeld();
    ~EndingsHeld();
    EndingsHeld(const EndingsHeld&) = delete;
    EndingsHeld& operator=(const EndingsHeld&) = delete;
};

}  // namespace platform
