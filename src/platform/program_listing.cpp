#include "platform/program_listing.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/fd.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool executable_file(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A name with a slash is a path; a bare one goes along PATH as a shell finds
// a command. "" when there is no such program.
std::string program_file(const std::string& program) {
    if (program.find('/') != std::string::npos) return executable_file(program) ? program : "";
    const char* list = std::getenv("PATH");
    const std::string dirs = list != nullptr ? list : "/usr/local/bin:/usr/bin:/bin";
    for (size_t from = 0;;) {
        const size_t colon = dirs.find(':', from);
        const std::string dir = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (executable_file(candidate)) return candidate;
        if (colon == std::string::npos) return "";
        from = colon + 1;
    }
}

// 16 hexadecimal digits that change when the program's file does: an
// upgrade puts a new file (inode, size, time) where the old one was.
std::string identity_of(const std::string& path) {
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    struct stat st{};
    if (error || ::stat(real.c_str(), &st) != 0) return "";
    const std::string id = real.string() + '\n' + std::to_string(st.st_dev) + '\n' + std::to_string(st.st_ino) + '\n' +
                           std::to_string(st.st_size) + '\n' + std::to_string(st.st_mtim.tv_sec) + '.' +
                           std::to_string(st.st_mtim.tv_nsec);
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

// Written beside its place and renamed there, so that a reader never finds
// half of it; other identities' files of the kind go.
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

struct Run {
    std::string text;
    std::string why;
};

// The environment of ours with the request's names set.
std::vector<std::string> environment_for(const ListingRequest& request) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : request.environment) replaced = replaced || entry.starts_with(name + "=");
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : request.environment) env.push_back(name + "=" + value);
    return env;
}

pid_t spawn(const std::string& path, const ListingRequest& request, int output, int& error) {
    std::vector<std::string> args = {path};
    args.insert(args.end(), request.args.begin(), request.args.end());
    const std::vector<std::string> env = environment_for(request);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // It starts as a new program would, nothing blocked, nothing ignored, in
    // a group of its own that a listing that never ends is stopped with.
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

// Its output until it closes it, the time is up or it says too much.
bool read_output(int fd, const ListingRequest& request, std::string& text) {
    const auto deadline = Clock::now() + request.timeout;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        const int ready = retry_on_signal([&] { return ::poll(&p, 1, static_cast<int>(left.count())); });
        if (ready <= 0) return false;
        const ssize_t n = retry_on_signal([&] { return ::read(fd, buffer, sizeof buffer); });
        if (n == 0) return true;
        if (n < 0 || text.size() + static_cast<std::size_t>(n) > request.most) return false;
        text.append(buffer, static_cast<std::size_t>(n));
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
    int error = 0;
    const pid_t pid = spawn(path, request, out_write.get(), error);
    out_write.reset();
    if (pid < 0) return {"", asked + " could not be started: " + std::strerror(error)};
    std::string text;
    const bool whole = read_output(out_read.get(), request, text);
    if (!whole) ::kill(-pid, SIGKILL);
    int status = 0;
    retry_on_signal([&] { return ::waitpid(pid, &status, 0); });
    if (!whole) return {"", asked + " did not end with its listing"};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WTERMSIG(status));
        return {"", asked + " ended with " + how};
    }
    if (request.accept && !request.accept(text)) return {"", asked + " printed no listing"};
    return {text, ""};
}

}  // namespace

ProgramListing listing_of(const ListingRequest& request) {
    std::string asked = request.program;
    for (const std::string& a : request.args) asked += " " + a;
    const std::string path = program_file(request.program);
    if (path.empty()) return {"", request.program + " was not found", false};
    const std::string identity = identity_of(path);
    const std::string file = request.kind + "-" + identity + ".txt";
    const bool cached = !request.cache_dir.empty() && !identity.empty();
    ProgramListing listing;
    if (cached && read_file(request.cache_dir + "/" + file, request.most, listing.text) &&
        (!request.accept || request.accept(listing.text))) {
        listing.from_cache = true;
        return listing;
    }
    const Run ran = run(path, request, asked);
    if (!ran.why.empty()) return {"", ran.why, false};
    if (cached) keep(request, file, ran.text);
    return {ran.text, "", false};
}

std::string tolvane_cache_dir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tolvane";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) return std::string(home) + "/.cache/tolvane";
    return "";
}

}  // namespace platform
