// A signal's action as the program's own handlers and launches set it.
#pragma once

#include <signal.h>

#include <cstring>

namespace platform {

// Runs `handler` (or is SIG_DFL, SIG_IGN) with `flags`, holding back no other
// signal while it runs.
inline struct sigaction signal_action(void (*handler)(int), int flags = 0) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    return action;
}

}  // namespace platform
