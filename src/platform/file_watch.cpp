#include "platform/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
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
    std::string path;  // the file watched, through any link named
    std::string name;  // its name in its directory
    std::string replaced_by;
    bool replaced = false;  // something other than a file took the name, not yet reported
    bool touched = false;   // an event on the name since next() last returned
    bool gone = false;      // the directory went, not yet reported
    bool pending = false;  // written anew, not yet reported
    bool open_for_writing = false;  // written to since the last close
    Clock::time_point last_event{};
};

FileWatch::FileWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileWatch::~FileWatch() = default;

namespace {

// A link's target, through every link on the way, relative links from the
// directory that holds them; the path itself when it is no link.
fs::path Followed(const fs::path& named) {
    fs::path file = named;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code failed;
        if (!fs::is_symlink(fs::symlink_status(file, failed))) break;
        const fs::path target = fs::read_symlink(file, failed);
        if (failed) break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

// What has the name, when it is not a plain file: "" for a file or for nothing.
std::string Kind_Of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISLNK(st.st_mode)) return "a link";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "no file";
}

}  // namespace

const std::string& FileWatch::replaced_by() const { return state_->replaced_by; }
const std::string& FileWatch::watched() const { return state_->path; }

std::unique_ptr<FileWatch> FileWatch::open(const std::string& host_file, std::string& error) {
    const fs::path file = Followed(fs::path(host_file));
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    auto state = std::make_unique<State>();
    state->path = file.string();
    state->name = file.filename().string();
    if (state->name.empty()) {
        error = "names no file";
        return nullptr;
    }
    state->inotify.reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!state->inotify.valid()) {
        error = std::strerror(errno);
        return nullptr;
    }
    constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_DELETE | IN_MOVED_FROM |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(state->inotify.get(), dir.c_str(), kMask) < 0) {
        error = "its directory cannot be watched: " + std::string(std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<FileWatch>(new FileWatch(std::move(state)));
}

namespace {

// One event of the directory, for the file's state; false when the directory itself went.
bool Take_Event(FileWatch::State& s, const inotify_event& e) {
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) return false;
    if (e.len == 0 || s.name != e.name) return true;
    s.last_event = Clock::now();
    s.touched = true;
    if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
        // Gone: nothing to send until it is written again.
        s.pending = false;
        s.open_for_writing = false;
        s.replaced = false;
    } else if (e.mask & (IN_CREATE | IN_MOVED_TO)) {
        // Something new has the name: a file is waited for, anything else is said.
        s.replaced_by = Kind_Of(s.path);
        s.replaced = !s.replaced_by.empty();
        s.pending = !s.replaced;
        s.open_for_writing = !s.replaced && (e.mask & IN_CREATE) != 0;
    } else if (e.mask & IN_CLOSE_WRITE) {
        s.pending = true;
        s.open_for_writing = false;
    } else if (e.mask & IN_MODIFY) {
        s.pending = true;
        s.open_for_writing = true;
    }
    return true;
}

// Takes every event queued, without waiting; false once the directory went.
bool Drain(FileWatch::State& s) {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
    for (;;) {
        const ssize_t got = retry_on_signal([&] { return ::read(s.inotify.get(), buffer, sizeof buffer); });
        if (got <= 0) return true;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (!Take_Event(s, *e)) s.gone = true;
        }
        if (s.gone) return false;
    }
}

}  // namespace

bool FileWatch::touched() {
    if (!Drain(*state_)) return true;
    return state_->touched;
}

FileWatch::Wake FileWatch::next(std::chrono::milliseconds quiet, const StopSignals& stop, int also) {
    const Wake wake = Wait(*state_, quiet, stop, also);
    // What happens from here on is what touched() tells.
    state_->touched = false;
    return wake;
}

FileWatch::Wake FileWatch::Wait(State& s, std::chrono::milliseconds quiet, const StopSignals& stop, int also) {
    for (;;) {
        if (s.gone) return Wake::directory_gone;
        if (stop.requested()) return Wake::stop;
        if (s.replaced) {
            s.replaced = false;
            return Wake::replaced;
        }
        // Asleep until an event or a stop, but for the rest of the quiet time of a write.
        int timeout = -1;
        if (s.pending && !s.open_for_writing) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(s.last_event + quiet - Clock::now());
            if (left.count() <= 0) {
                s.pending = false;
                return Wake::written;
            }
            timeout = static_cast<int>(left.count()) + 1;
        }
        // A descriptor of -1 is passed over by poll.
        pollfd fds[3] = {{s.inotify.get(), POLLIN, 0}, {stop.descriptor(), POLLIN, 0}, {also, POLLIN, 0}};
        const int ready = ::poll(fds, 3, timeout);
        if (ready < 0 && errno != EINTR) return Wake::directory_gone;
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) Drain(s);
        if (ready > 0 && (fds[2].revents & (POLLIN | POLLHUP)) != 0) return Wake::also_ready;
    }
}

}  // namespace platform
