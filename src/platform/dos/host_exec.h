// Programs of the host that are no DOS program, such as the emulator: found
// by their host path, or along PATH for a bare name, and given arguments of
// their own instead of one command tail.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/fd.h"

namespace platform::dos {

// The host file `program` names: itself when it holds a slash (from the
// process's working directory when relative), else the
// first executable file of that name in a directory of PATH. Returns
// kFileNotFound when there is none.
Outcome find_host_program(const std::string& program, std::string& path);

// Runs `program` with `args` after its name in a pseudo-terminal, its output
// on the active page, and waits for it, as exec runs a DOS program; how it
// ended goes to exit_status().
Outcome exec_host(const std::string& program, const std::vector<std::string>& args);

// A host program started on the caller's standard streams, which the caller
// may wait for or end. Going away it ends the program as end() does.
class HostProgram {
public:
    HostProgram() = default;
    ~HostProgram();
    HostProgram(const HostProgram&) = delete;
    HostProgram& operator=(const HostProgram&) = delete;

    Outcome start(const std::string& program, const std::vector<std::string>& args);
    // The same, started in `cwd` with `added` in its environment, reading
    // nothing (/dev/null) and writing its output and errors to the file
    // `output`: a program whose own words are not for the user's terminal.
    Outcome start_quiet(const std::string& program, const std::vector<std::string>& args, const Environment& added,
                        const std::string& cwd, int output);
    bool running();  // reaps it once it has ended
    // Blocks until it ends, or until `stop_fd` (when not -1) is readable;
    // returns whether it has ended.
    bool wait(int stop_fd);
    // Asks it to end with SIGTERM and, when it is still there after `grace`,
    // kills it; returns at once when it is not running.
    void end(std::chrono::milliseconds grace);
    ExitStatus ended() const { return ended_; }  // how it ended, once it has
    pid_t pid() const { return pid_; }
    // Readable once it has ended, for a wait on it beside other descriptors;
    // -1 when it is not running or the host gives no such descriptor.
    int end_descriptor() const { return pidfd_.get(); }

private:
    bool reap(bool block);
    pid_t pid_ = -1;
    Fd pidfd_;
    ExitStatus ended_;
};

}  // namespace platform::dos
