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

// Whether a graphical program has a display to show its window on: DISPLAY
// (X11) or WAYLAND_DISPLAY is set, or SDL_VIDEODRIVER names the driver the
// user chose (dummy among them). Without one an emulator draws nowhere and
// may never end.
bool display_available();

// Runs `program` with `args` after its name in a pseudo-terminal, its output
// on the active page, and waits for it, as exec runs a DOS program; how it
// ended goes to exit_status().
Outcome exec_host(const std::string& program, const std::vector<std::string>& args);

// A host program which the caller may wait for or end. Started by start(), it
// runs in a process group of its own, with no input from the caller's
// terminal, and ending it ends its whole group, so that a wrapper's children
// (a launcher, flatpak, the user's own script) go with it. Going away it ends
// them as end() does.
class HostProgram {
public:
    // Where its output goes: the caller's standard output and error, or a
    // file of its own that kept_output() reads back.
    enum class Output { shared, kept };

    HostProgram() = default;
    ~HostProgram();
    HostProgram(const HostProgram&) = delete;
    HostProgram& operator=(const HostProgram&) = delete;

    Outcome start(const std::string& program, const std::vector<std::string>& args, Output output = Output::shared);
    // Started in `cwd` with `added` in its environment, reading nothing
    // (/dev/null) and writing its output and errors to the file `output`: a
    // program whose own words are not for the user's terminal. It stays in
    // the caller's process group, and is killed when we are gone, however we
    // went: what it does, it does for us alone.
    Outcome start_quiet(const std::string& program, const std::vector<std::string>& args, const Environment& added,
                        const std::string& cwd, int output);
    bool running();  // reaps it once it has ended
    // Blocks until it ends, or until `stop_fd` (when not -1) is readable;
    // returns whether it has ended.
    bool wait(int stop_fd);
    // Asks its group to end with SIGTERM and, when any of it is still there
    // after `grace`, kills the group; returns at once when none of it is left.
    // What it started is ended even when it has ended itself.
    void end(std::chrono::milliseconds grace);
    ExitStatus ended() const { return ended_; }  // how it ended, once it has
    pid_t pid() const { return pid_; }
    // Readable once it has ended, for a wait on it beside other descriptors;
    // -1 when it is not running or the host gives no such descriptor.
    int end_descriptor() const { return pidfd_.get(); }
    // The last `most` bytes of what the last run printed, with Output::kept.
    std::string kept_output(size_t most) const;

private:
    bool reap(bool block);
    bool group_gone();
    bool wait_group_gone(std::chrono::milliseconds limit);
    void signal(int sig);
    pid_t pid_ = -1;
    pid_t group_ = -1;  // its process group while any of it may be left
    Fd pidfd_;
    Fd output_;
    ExitStatus ended_;
};

}  // namespace platform::dos
