// Ctrl+C, SIGTERM, a hangup and Ctrl+\ as requests to stop, for a command
// that runs until it is told to: the first is noted, and the command ends once the work in hand is
// done; a second ends the program at once, with 128 and the signal's number
// as a shell reports it.
#pragma once

namespace platform {

class StopSignals {
public:
    StopSignals();  // catches the ending signals (runtime.h) until it goes
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool requested() const;
    // Readable once a stop is requested: for a wait on it beside other descriptors.
    int descriptor() const;
};

// Whether a StopSignals is catching them: a launch then leaves its handlers in
// place instead of ignoring the keyboard's interrupt while the program runs.
bool stop_signals_caught();

// The process groups of the programs started in groups of their own (the
// emulator and whatever it starts): a second stop, which ends the program at
// once, kills them first, so that none is left running. A few at a time.
void note_child_group(int pgid);
void forget_child_group(int pgid);

}  // namespace platform
