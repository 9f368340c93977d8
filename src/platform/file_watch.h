// Waiting for a file to be written anew, by the kernel's change notification
// on its directory: nothing runs while nothing changes. Rewritten in place or
// written under another name and renamed over it, created again after it was
// removed: each counts once the writer has closed it and it has been quiet.
// A link is followed to its target, whose directory is the one watched.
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
        written,         // the file was written anew and has been quiet for `quiet`
        stop,            // a stop was requested
        directory_gone,  // the directory was removed or moved: nothing more can come
        replaced,        // something other than a file now has the name: replaced_by() says what
        also_ready,      // the descriptor `also` is readable (a program's end)
    };
    // Blocks until one of them. What happened while the caller was busy (a
    // write during a send) is still seen; a write in its quiet time when
    // `also` wakes it is still to come.
    Wake next(std::chrono::milliseconds quiet, const StopSignals& stop, int also = -1);
    // Whether the file was touched (written, replaced, removed) since next()
    // last returned: what was read after it may be a writer's half.
    bool touched();
    // After Wake::replaced: "a link", "a directory", "a FIFO", ...
    const std::string& replaced_by() const;
    // The file watched: the one named, or the target of the link named.
    const std::string& watched() const;

    struct State;

private:
    static Wake Wait(State& s, std::chrono::milliseconds quiet, const StopSignals& stop, int also);
    explicit FileWatch(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform
