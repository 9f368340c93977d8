// A file of the program's own, in a directory only its user can enter under
// the host's place for temporary files: the copy of bytes that were checked,
// which a tool then takes instead of a file someone may be writing. A run
// that was killed cannot remove its copy: the next run does, and so for any
// directory of a run's own made here.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fd.h"

namespace platform {

class PrivateCopy {
public:
    // Makes the directory, after removing what runs that are gone left;
    // null with the reason when it cannot.
    static std::unique_ptr<PrivateCopy> create(const std::string& name, std::string& error);
    ~PrivateCopy();  // removes the file and the directory
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    // The file holds these bytes and no others, whatever it held before, with
    // the mode bits of the host file `source` they were read from.
    bool write(const void* bytes, std::size_t count, const std::string& source, std::string& error);
    const std::string& path() const { return path_; }

private:
    PrivateCopy(std::string dir, std::string path, Fd held);
    std::string dir_, path_;
    Fd held_;        // the directory, locked while this run lives
    int slot_ = -1;  // its place among those an abrupt end removes, or -1
};

// Removes every copy still there, for an end that leaves no time for the
// destructors (a second Ctrl+C): it makes only async-signal-safe calls.
void remove_private_copies_now();
// Removes the copies of runs that are gone, as below, under the host's
// place for temporary files.
void remove_abandoned_private_copies();

// A directory of this run's own in `parent`, mode 700, named HEAD PID
// ".XXXXXX"; `held` keeps it locked while this run lives, so that no later run
// takes it for a gone one's. What runs that are gone left there under such
// names goes first: only this user's, only once no run holds it, and in it,
// at any depth, only this user's entries, never through a link. False with
// the errno when it cannot be made.
bool make_run_directory(const std::string& parent, std::string_view head, std::string& path, Fd& held);

}  // namespace platform
