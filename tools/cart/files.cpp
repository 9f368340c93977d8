#include "files.h"

#include <fcntl.h>
#include <sha2.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/fd.h"

namespace cart {

namespace {

constexpr char kNewSuffix[] = ".NEW";
// digest_line writes this key and the repair looks it up at the start of a line, so both must use
// the same text.
constexpr char kDigestKey[] = "sha256=";
constexpr size_t kLargestRecord = 64 * 1024;

using platform::Fd;

// Closes it now, for the error a close can report.
bool close_now(Fd& fd) { return ::close(fd.release()) == 0; }

// The signals that end a run by request wait while files are renamed, so that
// such an ending comes before a send or after it, never halfway.
class SignalsHeld {
public:
    // Blocked signals stay pending rather than being lost; the mask in force before is saved for
    // the destructor.
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    // Restoring the saved mask, rather than unblocking the four signals, keeps blocked whatever
    // the caller had blocked. A signal that came meanwhile is delivered here.
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

std::string why(int error) { return std::strerror(error); }

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "neither a file nor a directory";
}

std::string not_a_file(mode_t mode) { return std::string("not a file (") + kind_of(mode) + ")"; }

bool write_all(int fd, std::string_view bytes, std::string& problem) {
    // A write may take only part of the bytes, so the view shrinks by what was taken until it is
    // empty.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem = why(n == 0 ? ENOSPC : errno);
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes `path` afresh, never through a link left under its name.
Fd make_new_file(const std::string& path, mode_t mode) {
    return Fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
}

// Writes the new file at `path`, syncs and closes it; on failure nothing is
// left under the name.
bool fill_new_file(Fd& fd, const std::string& path, std::string_view bytes, std::string& problem) {
    bool written = write_all(fd.get(), bytes, problem);
    if (written && ::fsync(fd.get()) != 0) {
        problem = why(errno);
        written = false;
    }
    if (!close_now(fd) && written) {
        problem = why(errno);
        written = false;
    }
    if (!written) ::unlink(path.c_str());
    return written;
}

bool write_new_file(const std::string& path, std::string_view bytes, mode_t mode, std::string& problem) {
    Fd fd = make_new_file(path, mode);
    if (!fd.valid()) {
        problem = why(errno);
        return false;
    }
    return fill_new_file(fd, path, bytes, problem);
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Syncs the directory that holds `path`, so that a rename in it lasts.
void sync_directory_of(const std::string& path) {
    Fd fd(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

// What follows `key` ("sha256=") on the record's line that starts with it.
std::optional<std::string> record_value(const std::string& record, std::string_view key) {
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
        // The last line counts even without a newline at its end.
        if (end == std::string::npos) end = record.size();
        const std::string_view line(record.data() + start, end - start);
        if (line.substr(0, key.size()) == key) return std::string(line.substr(key.size()));
        start = end + 1;
    }
    return std::nullopt;
}

bool read_text(const char* path, size_t limit, std::string& text) {
    Bytes bytes;
    mode_t mode;
    std::string problem;
    // read_regular_file succeeds on a file above the limit, so the size is checked here; a cut-off
    // text is never returned.
    if (!read_regular_file(path, limit, bytes, mode, problem) || bytes.size() > limit) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

std::string new_name(const char* name) { return std::string(name) + kNewSuffix; }

// What a run before this one left: a record not yet renamed into place is no
// send; bytes beside a record that names them finish the send it made.
void finish_or_undo_a_send() {
    struct stat st {};
    const std::string record_new = new_name(kRecordFile);
    const std::string cartridge_new = new_name(kCartridgeFile);
    // lstat looks at the name itself, so a link left here is removed and not what it points to. A
    // directory is left alone.
    if (::lstat(record_new.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(record_new.c_str());
    if (::lstat(cartridge_new.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
    bool finish = false;
    std::string record;
    if (S_ISREG(st.st_mode) && read_text(kRecordFile, kLargestRecord, record)) {
        Bytes bytes;
        mode_t mode;
        std::string problem;
        const std::optional<std::string> digest = record_value(record, kDigestKey);
        // Finishing needs a digest line in the record in place and left bytes that hash to it. If
        // the send stopped before its record was renamed, the old record is still there, its
        // digest does not match other bytes, and they are removed.
        finish = digest && read_regular_file(cartridge_new, kLargestCartridge, bytes, mode, problem) &&
                 digest_line(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ==
                     kDigestKey + *digest + "\n";
    }
    const SignalsHeld held;
    if (finish && ::rename(cartridge_new.c_str(), kCartridgeFile) == 0) {
        sync_directory_of(kCartridgeFile);
    } else {
        ::unlink(cartridge_new.c_str());
    }
}

// Where a dump's file goes: the file a link names, or the name itself.
struct Replacement {
    std::string target;
    std::string directory;  // "" or ending in '/'
    std::string name;
    mode_t allowed = 0;     // the bits the new file may have
    bool replaces = false;  // a file holds the name: its owner and group follow
    uid_t owner = 0;
    gid_t group = 0;
};

constexpr int kHiddenAttempts = 10;  // N of .NAME.PID-N.NEW is one digit

std::string hidden_name(const std::string& name, pid_t pid, int attempt) {
    return "." + name + "." + std::to_string(pid) + "-" + std::to_string(attempt) + kNewSuffix;
}

// The run that made `entry` when it is named as hidden_name() names a file
// beside `name`, else 0.
pid_t maker_of(const std::string& entry, const std::string& name) {
    const std::string head = "." + name + ".";
    const std::string_view suffix = kNewSuffix;
    if (entry.size() < head.size() + suffix.size() + 3 || entry.compare(0, head.size(), head) != 0) return 0;
    std::string_view run(entry);  // PID-N, between the head and the suffix
    run.remove_prefix(head.size());
    if (run.substr(run.size() - suffix.size()) != suffix) return 0;
    run.remove_suffix(suffix.size());
    const size_t dash = run.size() - 2;
    const std::string_view pid = run.substr(0, dash);
    if (run[dash] != '-' || run[dash + 1] < '0' || run[dash + 1] > '9' || pid.size() > 9 || pid[0] == '0' ||
        pid.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// A dump killed while it wrote leaves its hidden file: such files of runs
// that are gone are removed, and nothing else (no other name, no live run's,
// nothing but a file, none of another user's unless this is root).
void remove_leftovers(const Replacement& plan) {
    std::error_code error;
    const std::filesystem::path directory = plan.directory.empty() ? "." : plan.directory;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        const pid_t maker = maker_of(entry, plan.name);
        if (maker <= 0 || maker == ::getpid() || ::kill(maker, 0) == 0 || errno != ESRCH) continue;
        const std::string path = plan.directory + entry;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == ::geteuid() || ::geteuid() == 0)) {
            ::unlink(path.c_str());
        }
    }
}

// A link is followed as the kernel's protected links would follow it, since
// the file it names is found by name and not opened through it: in a sticky
// folder anyone writes, only a link of this user's or of the folder's owner.
bool may_follow(const std::string& path, const struct stat& link) {
    struct stat folder {};
    if (::stat(directory_of(path).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Finds where a replacement of `path` writes, and refuses what it could not
// replace: anything but a file, a file this process may not write.
bool plan_replacement(const std::string& path, mode_t mode, Replacement& plan, std::string& problem) {
    if (!may_write_into(path, problem)) return false;
    plan = Replacement{};
    plan.target = path;
    plan.allowed = mode & 0777;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // Through a link the file it names is replaced and the link stays.
        if (S_ISLNK(st.st_mode)) {
            if (!may_follow(path, st)) {
                problem = "a link another user made in a folder anyone writes";
                return false;
            }
            char* real = ::realpath(path.c_str(), nullptr);
            if (real == nullptr) {
                problem = why(errno);
                return false;
            }
            plan.target = real;
            std::free(real);
        }
        const char* target = plan.target.c_str();
        if (::faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0 || ::stat(target, &st) != 0) {
            problem = why(errno);
            return false;
        }
        plan.allowed &= st.st_mode;
        plan.replaces = true;
        plan.owner = st.st_uid;
        plan.group = st.st_gid;
    }
    const size_t slash = plan.target.rfind('/');
    plan.directory = slash == std::string::npos ? "" : plan.target.substr(0, slash + 1);
    plan.name = slash == std::string::npos ? plan.target : plan.target.substr(slash + 1);
    return true;
}

// Whether a file can be made where the plan writes: an unnamed one, which
// leaves nothing behind, or where the file system makes none, what the
// directory allows this process.
bool may_create_in(const Replacement& plan, std::string& problem) {
    const std::string directory = plan.directory.empty() ? "." : plan.directory;
    Fd probe(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (probe.valid()) return true;
    if (errno == EOPNOTSUPP || errno == EISDIR) {
        if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
    }
    problem = why(errno);
    return false;
}

// Makes the hidden file beside the target with the first free N.
Fd make_hidden_file(const Replacement& plan, std::string& fresh, std::string& problem) {
    for (int attempt = 0; attempt < kHiddenAttempts; ++attempt) {
        fresh = plan.directory + hidden_name(plan.name, ::getpid(), attempt);
        Fd fd = make_new_file(fresh, plan.allowed);
        if (fd.valid()) return fd;
        if (errno != EEXIST) break;
    }
    problem = why(errno);
    return Fd();
}

// The replaced file's owner and group where this process may give them:
// root gives both, another user at most the group.
void keep_owner(int fd, const Replacement& plan) {
    if (::fchown(fd, plan.owner, plan.group) == 0) return;
    if (::fchown(fd, static_cast<uid_t>(-1), plan.group) != 0) {
        // Neither: the file is this run's, as a file it makes anew would be.
    }
}

}  // namespace

bool read_regular_file(const std::string& path, size_t limit, Bytes& bytes, mode_t& mode, std::string& problem) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        problem = why(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = not_a_file(st.st_mode);
        return false;
    }
    // Without waiting, should a FIFO have taken the file's place meanwhile.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        problem = why(errno);
        return false;
    }
    // The name may have changed hands since the stat above, so the type is checked again on the
    // descriptor that will be read.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = not_a_file(st.st_mode);
        return false;
    }
    mode = st.st_mode & 07777;
    bytes.clear();
    uint8_t buffer[8192];
    // The limit is tested between reads of up to 8192 bytes, so the result can pass it by as much
    // as one buffer. Callers must compare the size with the limit themselves.
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = why(errno);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return true;
}

bool may_write_into(const std::string& path, std::string& problem) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        problem = why(errno);
        return false;
    }
    // For a link, stat overwrites `st` with what the link leads to, and the type check below then
    // judges that.
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
        problem = errno == ENOENT ? "a link to nothing" : why(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = not_a_file(st.st_mode);
        return false;
    }
    return true;
}

bool may_replace(const std::string& path, std::string& problem) {
    Replacement plan;
    return plan_replacement(path, 0, plan, problem) && may_create_in(plan, problem);
}

bool replace_file(const std::string& path, std::string_view bytes, mode_t mode, std::string& problem) {
    Replacement plan;
    if (!plan_replacement(path, mode, plan, problem)) return false;
    remove_leftovers(plan);
    const SignalsHeld held;
    std::string fresh;
    Fd fd = make_hidden_file(plan, fresh, problem);
    if (!fd.valid()) return false;
    if (plan.replaces) keep_owner(fd.get(), plan);
    if (!fill_new_file(fd, fresh, bytes, problem)) return false;
    // Whatever took the name meanwhile is replaced only when it is a file too.
    if (!may_write_into(plan.target, problem)) {
        ::unlink(fresh.c_str());
        return false;
    }
    if (::rename(fresh.c_str(), plan.target.c_str()) != 0) {
        problem = why(errno);
        ::unlink(fresh.c_str());
        return false;
    }
    sync_directory_of(plan.target);
    return true;
}

std::string digest_line(std::string_view bytes) {
    char text[SHA256_DIGEST_STRING_LENGTH];
    SHA256Data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text);
    // The newline belongs to the result: main appends this line to the record as it is, and the
    // repair compares it whole.
    return std::string(kDigestKey) + text + "\n";
}

// The lock must come before the repair, which would otherwise remove the .NEW files of a run still
// sending. It is released when `directory_` closes.
CartridgeTurn::CartridgeTurn() : directory_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // A file system without locks still gets the repair.
    if (directory_.valid()) platform::retry_on_signal([this] { return ::flock(directory_.get(), LOCK_EX); });
    finish_or_undo_a_send();
}

bool store_cartridge(std::string_view rom, mode_t mode, const std::string& record, std::string& problem) {
    struct stat st {};
    // A file cannot be renamed over a directory, so this is refused before anything is written.
    for (const char* name : {kCartridgeFile, kRecordFile}) {
        if (::lstat(name, &st) == 0 && S_ISDIR(st.st_mode)) {
            problem = std::string(name) + " is a directory";
            return false;
        }
    }
    // Kept in memory because the first rename overwrites it, and a failure of the second has to
    // put it back.
    std::string old_record;
    const bool had_record = read_text(kRecordFile, kLargestRecord, old_record);
    const std::string record_new = new_name(kRecordFile);
    const std::string cartridge_new = new_name(kCartridgeFile);
    const SignalsHeld held;
    // Both new files are complete and synced before either rename, so a full disk shows up while
    // the old cartridge is still untouched.
    if (!write_new_file(record_new, record, 0666, problem)) return false;
    if (!write_new_file(cartridge_new, rom, mode, problem)) {
        ::unlink(record_new.c_str());
        return false;
    }
    // From this rename on the send counts. If the run is killed before the next one, the record
    // already names the bytes in CARTRIDGE.BIN.NEW, and the next turn finishes the job.
    if (::rename(record_new.c_str(), kRecordFile) != 0) {
        problem = why(errno);
        ::unlink(record_new.c_str());
        ::unlink(cartridge_new.c_str());
        return false;
    }
    if (::rename(cartridge_new.c_str(), kCartridgeFile) != 0) {
        problem = why(errno);
        // The old bytes are still in place: so goes the old record.
        std::string ignored;
        // Without an old record to restore, the new one is removed, as it would describe bytes
        // that never arrived.
        if (!had_record) {
            ::unlink(kRecordFile);
        } else if (!write_new_file(record_new, old_record, 0666, ignored) ||
                   ::rename(record_new.c_str(), kRecordFile) != 0) {
            ::unlink(record_new.c_str());
        }
        ::unlink(cartridge_new.c_str());
        return false;
    }
    sync_directory_of(kCartridgeFile);
    return true;
}

}  // namespace cart
