// Program launch, private to the DOS layer, in three parts: finding the
// program (exec_find.cpp), starting it (exec.cpp) and the pseudo-terminal
// session it runs in (exec_session.cpp).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"
#include "platform/fd.h"

namespace platform::dos::detail {

// The loader's DOS error for a host error: a few its own way, the rest by the
// DOS layer's one table.
uint16_t launch_error(int host_errno);

// Finds the program in the current directory of the current drive, as DOS
// matches names; a name with a drive or a directory goes by the drive map.
// Returns 0 with the host path, else the DOS error.
uint16_t find_program(const char* program, std::string& path);

// How a child ended, from the status waitpid gave.
ExitStatus exit_status_of(int wait_status);

// Runs a started program in its pseudo-terminal until it ends: its output
// onto the active page, the keyboard's keys to it and to it alone. Returns how it ended ({} when it was reaped elsewhere).
ExitStatus run_session(Fd master, Fd slave, pid_t pid);

}  // namespace platform::dos::detail
