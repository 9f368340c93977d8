#include "platform/dos/program_listing.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/dos/exec.h"
#include "platform/dos/host_exec.h"
#include "platform/fd.h"
#include "platform/stop_signals.h"

namespace platform::dos {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A failure is asked again after this long: one of the moment (a machine too
// busy to list in time) does not stand for good, and one that stands costs a
// run a day.
constexpr auto kFailureKeptFor = std::chrono::hours(24);
constexpr std::size_t kMostWhy = 4096;

// 16 hexadecimal digits that change when the program's file does: an
// upgrade puts a new file (inode, size, change time) where the old one was,
// and a change time no copy or touch can set back.
std::string identity_of(const std::string& path) {
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    struct stat st{};
    if (error || ::stat(real.c_str(), &st) != 0) return "";
    const std::string id = real.string() + '\n' + std::to_string(st.st_dev) + '\n' + std::to_string(st.st_ino) + '\n' +
                           std::to_string(st.st_size) + '\n' + std::to_string(st.st_ctim.tv_sec) + '.' +
                           std::to_string(st.st_ctim.tv_nsec);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : id) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool read_file(const std::string& path, std::size_t most, std::string& text) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return false;
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = retry_on_signal([&] { return ::read(fd.get(), buffer, sizeof buffer); });
        if (n < 0 || text.size() + static_cast<std::size_t>(n) > most) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// A failure kept for the identity, while it is young; "" when there is none.
std::string remembered_failure(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return "";
    const auto written = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    const auto age = std::chrono::system_clock::now() - written;
    std::string why;
    if (age < std::chrono::seconds(0) || age >= kFailureKeptFor || !read_file(path, kMostWhy, why)) return "";
    return why;
}

// Written beside its place and renamed there, so that a reader never finds
// half of it; the other files of the kind (other identities', and the other
// outcome of this one) go.
void keep(const ListingRequest& request, const std::string& file, const std::string& text) {
    std::error_code error;
    fs::create_directories(request.cache_dir, error);
    const std::string path = request.cache_dir + "/" + file;
    const std::string part = path + ".part-" + std::to_string(::getpid());
    {
        Fd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!fd.valid()) return;
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = retry_on_signal([&] { return ::write(fd.get(), text.data() + done, text.size() - done); });
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (!fd.close() || done != text.size() || ::rename(part.c_str(), path.c_str()) != 0) {
            ::unlink(part.c_str());
            return;
        }
    }
    for (const auto& entry : fs::directory_iterator(request.cache_dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name != file && name.starts_with(request.kind + "-")) fs::remove(entry.path(), error);
    }
}

// A directory for one run of the program, removed when it goes.
class OwnHome {
public:
    OwnHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/tolvane-listing-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~OwnHome() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Started with nothing for input, its output into `output` and its errors
// nowhere, in a group of its own that a listing that never ends is killed with.
Outcome start(const std::string& path, const ListingRequest& request, int output, pid_t& pid) {
    const Fd nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!nothing.valid()) return detail::launch_failed(detail::launch_error(errno), errno);
    Environment added;
    for (const auto& [name, value] : request.environment) added.push_back(name + "=" + value);
    detail::Launch launch;
    launch.path = path;
    launch.args = {path};
    launch.args.insert(launch.args.end(), request.args.begin(), request.args.end());
    launch.env = detail::environment_for_child(added, false);
    launch.point();
    launch.cwd = ".";
    launch.own_group = true;
    launch.input = nothing.get();
    launch.output = output;
    launch.errors = nothing.get();
    return detail::start_attached(launch, pid);
}

// Its output until it closes it, the deadline passes or it says too much.
bool read_output(int fd, Clock::time_point deadline, std::size_t most, std::string& text) {
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        const int ready = retry_on_signal([&] { return ::poll(&p, 1, static_cast<int>(left.count())); });
        if (ready <= 0) return false;
        const ssize_t n = retry_on_signal([&] { return ::read(fd, buffer, sizeof buffer); });
        if (n == 0) return true;
        if (n < 0 || text.size() + static_cast<std::size_t>(n) > most) return false;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Whether it ended by the deadline, reaped with its wait status: a program
// that closed its output may linger all the same.
bool ended_by(pid_t pid, Clock::time_point deadline, int& status) {
    const Fd end(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        const pid_t r = retry_on_signal([&] { return ::waitpid(pid, &status, WNOHANG); });
        if (r != 0) return true;  // reaped, or reaped elsewhere
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // Without a process descriptor its end is looked for now and then.
        pollfd p = {end.get(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(end.valid() ? left.count() : std::min<long long>(left.count(), 10)));
    }
}

struct Run {
    std::string text;
    std::string why;
    bool ran = false;  // the program ran: its failure is its own, worth remembering
};

Run run(const std::string& path, ListingRequest request, const std::string& asked) {
    std::unique_ptr<OwnHome> home;
    if (request.own_home) {
        home = std::make_unique<OwnHome>();
        if (home->path().empty()) return {"", asked + " could not be started: no home of its own could be made"};
        for (const auto& [name, place] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"},
                                          {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"}})
            request.environment.emplace_back(name, home->path() + place);
    }
    Fd out_read, out_write;
    if (!make_pipe(out_read, out_write, O_CLOEXEC)) return {"", asked + " could not be started: " + std::strerror(errno)};
    const auto deadline = Clock::now() + request.timeout;
    pid_t pid = -1;
    if (const Outcome o = start(path, request, out_write.get(), pid); !o.ok()) {
        return {"", asked + " could not be started: " + o.words};
    }
    note_child_group(pid);
    out_write.reset();
    std::string text;
    int status = 0;
    const bool whole = read_output(out_read.get(), deadline, request.most, text) && ended_by(pid, deadline, status);
    if (!whole) {
        ::kill(-pid, SIGKILL);
        retry_on_signal([&] { return ::waitpid(pid, &status, 0); });
    }
    forget_child_group(pid);
    if (!whole) return {"", asked + " did not end with its listing", true};
    const ExitStatus ended = detail::exit_status_of(status);
    if (ended.how != kEndedNormally || ended.code != 0) {
        const std::string how = ended.how == kEndedNormally ? "status " : "signal ";
        return {"", asked + " ended with " + how + std::to_string(ended.code), true};
    }
    if (request.accept && !request.accept(text)) return {"", asked + " printed no listing", true};
    return {text, "", true};
}

}  // namespace

ProgramListing listing_of(const ListingRequest& request) {
    std::string asked = request.program;
    for (const std::string& a : request.args) asked += " " + a;
    std::string path;
    if (const Outcome found = find_host_program(request.program, path); !found.ok()) {
        if (found.error == kFileNotFound) return {"", request.program + " was not found", false};
        return {"", asked + " could not be started: " + found.words, false};
    }
    const std::string identity = identity_of(path);
    const std::string name = request.kind + "-" + identity;
    const bool cached = !request.cache_dir.empty() && !identity.empty();
    ProgramListing listing;
    if (cached && read_file(request.cache_dir + "/" + name + ".txt", request.most, listing.text) &&
        (!request.accept || request.accept(listing.text))) {
        listing.from_cache = true;
        return listing;
    }
    if (cached) {
        if (std::string why = remembered_failure(request.cache_dir + "/" + name + ".failed"); !why.empty()) {
            return {"", std::move(why), true};
        }
    }
    const Run ran = run(path, request, asked);
    if (cached && ran.ran) keep(request, name + (ran.why.empty() ? ".txt" : ".failed"), ran.why.empty() ? ran.text : ran.why);
    return {ran.text, ran.why, false};
}

std::string tolvane_cache_dir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tolvane";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) return std::string(home) + "/.cache/tolvane";
    return "";
}

}  // namespace platform::dos
