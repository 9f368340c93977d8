/*
 * Watches a file through inotify on its directory, so the file may be absent at first or be
 * replaced by a rename and still be noticed. Opening sets up the watch; each wait then sleeps in
 * poll, folds the events for that one name into the shared state, and reports a write once the
 * file is closed and has been quiet long enough. That state outlasts a single wait, so a write
 * noticed before a stop is still pending in the next one.
 */
#include "platform/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/fd.h"
#include "platform/stop_signals.h"

namespace platform {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct FileWatch::State {
    Fd inotify;
    std::string name;  // the file's name in its directory
    bool pending = false;  // written anew, not yet reported
    bool open_for_writing = false;  // written to since the last close
    Clock::time_point last_event{};
};

FileWatch::FileWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because the unique_ptr needs the complete State to destroy it.
FileWatch::~FileWatch() = default;

std::unique_ptr<FileWatch> FileWatch::open(const std::string& host_file, std::string& error) {
    const fs::path file(host_file);
    fs::path dir = file.parent_path();
    // A bare file name has no parent path; its directory is the current one.
    if (dir.empty()) dir = ".";
    auto state = std::make_unique<State>();
    state->name = file.filename().string();
    if (state->name.empty()) {
        error = "names no file";
        return nullptr;
    }
    // Non-blocking, so that the read loop in next can drain the queue and come back; a blocking
    // read would sleep there, deaf to a stop.
    state->inotify.reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!state->inotify.valid()) {
        error = std::strerror(errno);
        return nullptr;
    }
    // IN_ONLYDIR makes the watch fail if the path is not a directory.
    constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_DELETE | IN_MOVED_FROM |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(state->inotify.get(), dir.c_str(), kMask) < 0) {
        error = "its directory cannot be watched: " + std::string(std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<FileWatch>(new FileWatch(std::move(state)));
}

FileWatch::Wake FileWatch::next(std::chrono::milliseconds quiet, const StopSignals& stop) {
    State& s = *state_;
    // Room for at least 16 events with the longest names, aligned because the events are read in
    // place.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
    for (;;) {
        if (stop.requested()) return Wake::stop;
        // Asleep until an event or a stop, but for the rest of the quiet time of a write.
        int timeout = -1;
        // While a writer has the file open there is no deadline; only its close starts one.
        if (s.pending && !s.open_for_writing) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(s.last_event + quiet - Clock::now());
            if (left.count() <= 0) {
                s.pending = false;
                return Wake::written;
            }
            // The cast cut off the fraction, so one is added to avoid waking early: 250.7 ms left
            // becomes 250, then a wait of 251.
            timeout = static_cast<int>(left.count()) + 1;
        }
        pollfd fds[2] = {{s.inotify.get(), POLLIN, 0}, {stop.descriptor(), POLLIN, 0}};
        const int ready = ::poll(fds, stop.descriptor() >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) return Wake::directory_gone;
        // A timeout, a signal or a stop goes back to the top, where the stop and the quiet time
        // are tested.
        if (ready <= 0 || (fds[0].revents & POLLIN) == 0) continue;
        for (;;) {
            const ssize_t got = retry_on_signal([&] { return ::read(s.inotify.get(), buffer, sizeof buffer); });
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) return Wake::directory_gone;
                // Events without a name concern the directory itself; other names are its other
                // files.
                if (e->len == 0 || s.name != e->name) continue;
                // Each event for the file starts the quiet time again, so a burst of writes is
                // reported once.
                s.last_event = Clock::now();
                if (e->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    // Gone: nothing to send until it is written again.
                    s.pending = false;
                    s.open_for_writing = false;
                } else if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
                    // A file moved into place counts as complete, just like one closed after
                    // writing.
                    s.pending = true;
                    s.open_for_writing = false;
                } else if (e->mask & (IN_CREATE | IN_MODIFY)) {
                    s.pending = true;
                    // Holds the report back until the close arrives, however long the writer
                    // pauses.
                    s.open_for_writing = true;
                }
            }
        }
    }
}

}  // namespace platform
