// Waiting for a file to be written anew, by the kernel's change notification
// on the file itself and on its directory for the names that come and go:
// nothing runs while nothing changes, and writes to other files of the folder
// wake nothing. A writer is done when it closes the file, or when a file
// written under another name is renamed over it: that counts at once. A
// writer that keeps the file open is waited for until it closes it. A link
// is followed to its target, whose directory is the one watched.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace platform {

class StopSignals;

class FileWatch {
public:
    // Watches the directory of `host_file`; null with the reason when it cannot.
    static std::unique_ptr<FileWatch> open(const std::string& host_file, std::string& error);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    enum class Wake {
        written,         // the file was written anew and its writer is done, or it is to be looked at again
        stop,            // a stop was requested
        directory_gone,  // the directory was removed or moved: nothing more can come
        replaced,        // something other than a file now has the name: replaced_by() says what
        also_ready,      // the descriptor `also` is readable (a program's end)
    };
    // Blocks until one of them. What happened while the caller was busy (a
    // write during a send) is still seen. A file created while the watch
    // could not see its writer's close counts once it has been quiet for
    // `quiet`. Between any two events a stop is looked for.
    Wake next(std::chrono::milliseconds quiet, const StopSignals& stop, int also = -1);
    // The file is to be looked at again `after` from now (a read that met a
    // lock): next() wakes `written` then, unless an event about it comes first.
    void look_again(std::chrono::milliseconds after);
    // Whether the file was touched (written, replaced, removed) since next()
    // last returned: what was read after it may be a writer's half.
    bool touched();
    // After Wake::replaced: "a link", "a directory", "a FIFO", ...
    const std::string& replaced_by() const;
    // The file watched: the one named, or the target of the link named.
    const std::string& watched() const;

    struct State;

private:
    static Wake Wait(State& s, const StopSignals& stop, int also);
    explicit FileWatch(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform
