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
#include <optional>

#include "platform/fd.h"

namespace cart {

namespace {

constexpr char kNewSuffix[] = ".NEW";
constexpr char kDigestKey[] = "sha256=";
constexpr size_t kLargestRecord = 64 * 1024;

using platform::Fd;

// The signals that end a run by request wait while files are renamed, so that
// such an ending comes before a send or after it, never halfway.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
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

// Makes `path` afresh (never through a link left under its name), writes it
// and syncs it; on failure nothing is left under the name.
bool write_new_file(const std::string& path, std::string_view bytes, mode_t mode, std::string& problem) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
    if (!fd.valid()) {
        problem = why(errno);
        return false;
    }
    bool written = write_all(fd.get(), bytes, problem);
    if (written && ::fsync(fd.get()) != 0) {
        problem = why(errno);
        written = false;
    }
    if (!fd.close() && written) {
        problem = why(errno);
        written = false;
    }
    if (!written) ::unlink(path.c_str());
    return written;
}

// Syncs the directory that holds `path`, so that a rename in it lasts.
void sync_directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    Fd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

// What follows `key` ("sha256=") on the record's line that starts with it.
std::optional<std::string> record_value(const std::string& record, std::string_view key) {
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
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
    if (::lstat(record_new.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(record_new.c_str());
    if (::lstat(cartridge_new.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
    bool finish = false;
    std::string record;
    if (S_ISREG(st.st_mode) && read_text(kRecordFile, kLargestRecord, record)) {
        Bytes bytes;
        mode_t mode;
        std::string problem;
        const std::optional<std::string> digest = record_value(record, kDigestKey);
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
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = not_a_file(st.st_mode);
        return false;
    }
    mode = st.st_mode & 07777;
    bytes.clear();
    uint8_t buffer[8192];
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

bool replace_file(const std::string& path, std::string_view bytes, mode_t mode, std::string& problem) {
    if (!may_write_into(path, problem)) return false;
    // Through a link the file it names is replaced and the link stays.
    std::string target = path;
    mode_t allowed = mode & 0777;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char* real = ::realpath(path.c_str(), nullptr);
            if (real == nullptr) {
                problem = why(errno);
                return false;
            }
            target = real;
            std::free(real);
        }
        if (::access(target.c_str(), W_OK) != 0) {
            problem = why(errno);
            return false;
        }
        if (::stat(target.c_str(), &st) == 0) allowed &= st.st_mode;
    }
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const SignalsHeld held;
    std::string fresh;
    for (int attempt = 0;; ++attempt) {
        fresh = directory + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + kNewSuffix;
        if (write_new_file(fresh, bytes, allowed, problem)) break;
        if (errno != EEXIST || attempt == 9) return false;
    }
    // Whatever took the name meanwhile is replaced only when it is a file too.
    if (!may_write_into(target, problem)) {
        ::unlink(fresh.c_str());
        return false;
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        problem = why(errno);
        ::unlink(fresh.c_str());
        return false;
    }
    sync_directory_of(target);
    return true;
}

std::string digest_line(std::string_view bytes) {
    char text[SHA256_DIGEST_STRING_LENGTH];
    SHA256Data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text);
    return std::string(kDigestKey) + text + "\n";
}

CartridgeTurn::CartridgeTurn() : directory_(Fd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
    // A file system without locks still gets the repair.
    if (directory_.valid()) platform::retry_on_signal([this] { return ::flock(directory_.get(), LOCK_EX); });
    finish_or_undo_a_send();
}

bool store_cartridge(std::string_view rom, mode_t mode, const std::string& record, std::string& problem) {
    struct stat st {};
    for (const char* name : {kCartridgeFile, kRecordFile}) {
        if (::lstat(name, &st) == 0 && S_ISDIR(st.st_mode)) {
            problem = std::string(name) + " is a directory";
            return false;
        }
    }
    std::string old_record;
    const bool had_record = read_text(kRecordFile, kLargestRecord, old_record);
    const std::string record_new = new_name(kRecordFile);
    const std::string cartridge_new = new_name(kCartridgeFile);
    const SignalsHeld held;
    if (!write_new_file(record_new, record, 0666, problem)) return false;
    if (!write_new_file(cartridge_new, rom, mode, problem)) {
        ::unlink(record_new.c_str());
        return false;
    }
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
