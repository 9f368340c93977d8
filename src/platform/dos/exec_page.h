// What a running program prints, onto the active page as the PC's teletype
// shows it and into the picture at the next retrace; and the user's terminal
// while it runs. Shared by the pseudo-terminal session of a host program and
// the output file a DOS program writes inside its emulator.
#pragma once

#include <termios.h>

#include <cstdint>

#include "platform/machine.h"
#include "platform/dos/exec_output.h"

namespace platform::dos::detail {

// The user's terminal sends Ctrl+C to us as a key, not as a signal, while a
// program runs: the running program's to answer.
class TerminalSignalsOff {
public:
    TerminalSignalsOff();
    ~TerminalSignalsOff();
    TerminalSignalsOff(const TerminalSignalsOff&) = delete;
    TerminalSignalsOff& operator=(const TerminalSignalsOff&) = delete;

private:
    int fd_ = -1;
    termios saved_{};
};

class PageOutput {
public:
    // One code of output, shown at once on the page; a tab goes to the next
    // eighth column, as DOS's console output takes it, and bells ring a few
    // times a second at most.
    void show(uint8_t code);
    // The picture holds everything shown, once its retrace has come.
    void present();
    // How long a wait for more may last before the picture is due (-1: no limit).
    int wait_limit_ms() const;
    // A wait that found nothing: a virtual clock is moved on to the retrace.
    void waited_idle();
    // The program has ended: what it printed last reaches the picture.
    void finish();

private:
    exec_output::Bell bell_;
    bool unshown_ = false;          // output that no picture holds yet
    Clock::time_point due_{};       // the start of the retrace after the one it came in
};

}  // namespace platform::dos::detail
