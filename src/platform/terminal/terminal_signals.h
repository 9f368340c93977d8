// The signals that concern the terminal: the ones that end the program (the
// terminal is given back on every way out), window size changes, and the job
// control stop and continue; a broken pipe and an exceeded file size are
// ignored, so that the write fails with an error instead. Handlers only note what happened and wake the
// host through a pipe; only an ending that cannot wait restores from inside.
#pragma once

#include <termios.h>

#include <string>

namespace platform::terminal::signals {

enum Pending : unsigned {
    kResized = 1,
    kSuspend = 2,  // Ctrl+Z: the host gives the terminal back and stops itself
    kResumed = 4,
};

// `restore` gives the terminal back (modes off, alternate screen left, cursor
// shown) and `saved` holds the settings the program found.
bool install(const std::string& restore, const termios& saved);
void uninstall();

// Readable when a handler noted something; take_pending() empties it.
int wake_fd();
unsigned take_pending();

// Async-signal-safe: writes `restore` and puts the saved settings back.
void restore_terminal();

// Stops the process as Ctrl+Z would, once the host has given the terminal back.
void stop_self();

}  // namespace platform::terminal::signals
