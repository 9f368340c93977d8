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
    int directory = -1;  // the directory's watch: names that come and go
    int file = -1;       // the file's own: its writes and closes; -1 while no file has the name
    std::string path;    // the file watched, through any link named
    std::string name;    // its name in its directory
    std::string replaced_by;
    bool replaced = false;  // something other than a file took the name, not yet reported
    bool touched = false;   // an event on the file or its name since next() last returned
    bool gone = false;      // the directory went, not yet reported
    bool done = false;      // a writer closed it or renamed it into place, not yet reported
    bool writing = false;   // written to since its last close
    bool look_again = false;  // to be reported written at look_at, unless a writer is at it
    Clock::time_point look_at{};
    std::chrono::milliseconds quiet{0};
};

FileWatch::FileWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because the unique_ptr needs the complete State to destroy it.
FileWatch::~FileWatch() = default;

namespace {

// What the file's own watch hears; the directory's hears only names.
constexpr uint32_t kFileMask = IN_MODIFY | IN_CLOSE_WRITE;
constexpr uint32_t kDirectoryMask =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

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

bool Is_File(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Has_Bytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

void Forget_File(FileWatch::State& s) {
    if (s.file >= 0) ::inotify_rm_watch(s.inotify.get(), s.file);
    s.file = -1;
}

// The file that has the name now: its writes are heard from here on. 0, or
// the errno when its watch could not be added.
int Watch_File(FileWatch::State& s) {
    const int file = ::inotify_add_watch(s.inotify.get(), s.path.c_str(), kFileMask);
    const int error = file < 0 ? errno : 0;
    if (file != s.file) Forget_File(s);
    s.file = file;  // -1 when it went again at once: its directory says so
    return error;
}

void Look_Again_At(FileWatch::State& s, Clock::time_point when) {
    s.look_again = true;
    s.look_at = when;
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
    state->directory = ::inotify_add_watch(state->inotify.get(), dir.c_str(), kDirectoryMask);
    if (state->directory < 0) {
        error = "its directory cannot be watched: " + std::string(std::strerror(errno));
        return nullptr;
    }
    // Its writes are heard only through its own watch: without one (no room
    // for more watches, a file it may not read) the watch would stay deaf.
    if (Is_File(state->path)) {
        if (const int e = Watch_File(*state); e != 0 && e != ENOENT) {
            error = "it cannot be watched: " + std::string(std::strerror(e));
            return nullptr;
        }
    }
    return std::unique_ptr<FileWatch>(new FileWatch(std::move(state)));
}

namespace {

// A name of the directory came or went: the file's; false when the directory itself went.
bool Take_Name_Event(FileWatch::State& s, const inotify_event& e) {
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) return false;
    if (e.len == 0 || s.name != e.name) return true;
    s.touched = true;
    s.done = s.writing = s.look_again = false;
    if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
        // Gone: nothing to send until it is written again.
        s.replaced = false;
        Forget_File(s);
        return true;
    }
    // Something new has the name: a file is watched, anything else is said.
    s.replaced_by = Kind_Of(s.path);
    s.replaced = !s.replaced_by.empty();
    if (s.replaced) {
        Forget_File(s);
        return true;
    }
    Watch_File(s);
    if (e.mask & IN_MOVED_TO) {
        s.done = true;  // written under another name and renamed: whole
    } else if (Has_Bytes(s.path)) {
        // Written to before it was watched, so its writer's close may have
        // come unseen too: once it stays quiet it counts. An empty one is
        // still to be written, and its writes and close are heard.
        Look_Again_At(s, Clock::now() + s.quiet);
    }
    return true;
}

// Events were lost, a rename over the file or its writer's close among them
// perhaps: the watch follows what has the name now, and a file is read again.
void Take_Lost_Events(FileWatch::State& s) {
    s.touched = true;
    s.done = s.writing = s.look_again = false;
    s.replaced_by = Kind_Of(s.path);
    s.replaced = !s.replaced_by.empty();
    if (!Is_File(s.path)) {
        Forget_File(s);
        return;
    }
    Watch_File(s);
    Look_Again_At(s, Clock::now());
}

// One event; false once the directory went.
bool Take_Event(FileWatch::State& s, const inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) {
        Take_Lost_Events(s);
        return true;
    }
    if (e.wd == s.directory) return Take_Name_Event(s, e);
    if (e.wd != s.file || s.file < 0) return true;  // a file that no longer has the name
    if (e.mask & IN_IGNORED) {
        s.file = -1;
        return true;
    }
    s.touched = true;
    if (e.mask & IN_CLOSE_WRITE) {
        s.done = true;
        s.writing = s.look_again = false;
    } else if (e.mask & IN_MODIFY) {
        s.writing = true;
        s.done = false;
    }
    return true;
}

// Reads what one read of the queue gives; false when it was empty.
bool Read_Batch(FileWatch::State& s) {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
    const ssize_t got = retry_on_signal([&] { return ::read(s.inotify.get(), buffer, sizeof buffer); });
    if (got <= 0) return false;
    for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (!Take_Event(s, *e)) s.gone = true;
    }
    return true;
}

// Events queued at most this many reads at a time, so that a folder busy
// with names never keeps the watch from a stop or from its decision.
constexpr int kBatchesAtOnce = 64;

// What is queued, up to kBatchesAtOnce reads, looking for a stop between them.
void Read_Queued(FileWatch::State& s, const StopSignals& stop) {
    for (int batch = 0; batch < kBatchesAtOnce; ++batch) {
        if (s.gone || stop.requested() || !Read_Batch(s)) return;
    }
}

}  // namespace

bool FileWatch::touched() {
    State& s = *state_;
    for (int batch = 0; batch < kBatchesAtOnce; ++batch) {
        if (s.touched || s.gone) return true;
        if (!Read_Batch(s)) return false;
    }
    // Too much to tell now: what was read may be a half, and it is read again shortly.
    Look_Again_At(s, Clock::now() + s.quiet);
    return true;
}

void FileWatch::look_again(std::chrono::milliseconds after) { Look_Again_At(*state_, Clock::now() + after); }

FileWatch::Wake FileWatch::next(std::chrono::milliseconds quiet, const StopSignals& stop, int also) {
    state_->quiet = quiet;
    const Wake wake = Wait(*state_, stop, also);
    // What happens from here on is what touched() tells.
    state_->touched = false;
    return wake;
}

FileWatch::Wake FileWatch::Wait(State& s, const StopSignals& stop, int also) {
    for (;;) {
        Read_Queued(s, stop);
        if (s.gone) return Wake::directory_gone;
        if (stop.requested()) return Wake::stop;
        if (s.replaced) {
            s.replaced = false;
            return Wake::replaced;
        }
        if (s.done) {
            s.done = s.look_again = false;
            return Wake::written;
        }
        // Asleep until an event or a stop, but for a look again that is due.
        int timeout = -1;
        if (s.look_again && !s.writing) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(s.look_at - Clock::now());
            if (left.count() <= 0) {
                s.look_again = false;
                return Wake::written;
            }
            timeout = static_cast<int>(left.count()) + 1;
        }
        // A descriptor of -1 is passed over by poll.
        pollfd fds[3] = {{s.inotify.get(), POLLIN, 0}, {stop.descriptor(), POLLIN, 0}, {also, POLLIN, 0}};
        const int ready = ::poll(fds, 3, timeout);
        if (ready < 0 && errno != EINTR) return Wake::directory_gone;
        if (ready > 0 && (fds[2].revents & (POLLIN | POLLHUP)) != 0) return Wake::also_ready;
    }
}

}  // namespace platform
