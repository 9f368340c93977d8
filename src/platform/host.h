// What a host backend gives the emulated PC: input, a picture, a clock, a bell.
// A backend knows how its host spells things; the PC's rules stay in the platform.
#pragma once

#include <memory>

#include "platform/machine.h"

namespace platform {

// What the program is reading when the platform asks the host for input.
enum class Poll {
    Key,      // a look at the keyboard that must not wait
    KeyWait,  // a blocking key read that found the buffer empty
    Mouse,    // a read of the mouse driver's state
};

class Host {
public:
    virtual ~Host() = default;

    // Move the input the host has now into the machine: keys into the type-ahead
    // (a full buffer beeps), pointer and buttons into the mouse. Never blocks.
    virtual void pump(Machine& pc, Poll what) = 0;

    // Show the active page if anything visible changed since the last picture.
    virtual void present(const Machine& pc) = 0;

    // Let time pass until `deadline` or until input arrives, whichever is
    // first. True when it ended because input arrived.
    virtual bool sleep_until(Machine& pc, Clock::time_point deadline) = 0;

    // Sleep until input arrives, however long that takes: the program has
    // nothing to do until then. A host without that notion sleeps a frame.
    virtual void sleep_until_input(Machine& pc) { sleep_until(pc, now() + kRetracePeriod); }

    // Whether input the host has read still waits to reach the machine (an
    // escape sequence's timer, mouse reports held back): a wait must then end
    // in time to deliver it.
    virtual bool holds_input() const { return false; }

    virtual Clock::time_point now() const = 0;

    virtual void beep() = 0;

    // A descriptor that becomes readable when input arrives, for waits that also
    // watch a child process; -1 when the host has none.
    virtual int input_fd() const { return -1; }

    // Whether the host forwards keys to a launched program as they are typed
    // (the real terminal), or only what the program put in the buffer (scripts).
    virtual bool live_input() const { return false; }
};

}  // namespace platform
