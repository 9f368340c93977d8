// Handles: files opened for reading shared, for writing alone, numbered as DOS numbers them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/state.h"
#include "platform/fd.h"

namespace platform::dos {

namespace {

using detail::Direction;
using detail::Located;

using detail::kFirstFileHandle;
using detail::kHandleLimit;

// Whether the host entry at `host_path` is a symbolic link itself.
bool is_link(const std::string& host_path) {
    struct stat st {};
    return ::lstat(host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Host descriptor per DOS handle, -1 when the handle is free.
int fd_of(Handle h) { return h >= kFirstFileHandle && h < kHandleLimit ? detail::state().handles[h].get() : -1; }

// Whether a path names an entry, or a missing one in a directory that is there.
bool names_a_place(Located located) { return located == Located::entry || located == Located::name_missing; }

Handle free_handle() {
    for (Handle h = kFirstFileHandle; h < kHandleLimit; ++h) {
        if (!detail::state().handles[h].valid()) return h;
    }
    return 0;
}

// Opens the host file. A writer takes the exclusive lock that keeps other
// openers out while its handle lives. A reader denies nobody, as a read-only
// open sharing the file with readers and writers does on DOS: it only looks
// that no writer holds the file (an exclusive lock, ours or another
// program's), so that it never reads what a writer is in the middle of, and
// keeps no lock. Returns 0 or the DOS error.
uint16_t open_locked(const std::string& host_path, int flags, Direction direction, Fd& fd) {
    fd.reset(retry_on_signal([&] { return ::open(host_path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666); }));
    if (!fd.valid()) return detail::dos_error(errno, direction);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fd.reset();
        return kAccessDenied;
    }
    const bool reader = direction == Direction::read;
    if (::flock(fd.get(), (reader ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        const int e = errno;
        fd.reset();
        return e == EWOULDBLOCK ? kSharingViolation : detail::dos_error(e, direction);
    }
    if (reader) ::flock(fd.get(), LOCK_UN);
    return 0;
}

// The file a link leads to through every link on the way, when it is a file
// this process may write; else the DOS error.
uint16_t file_behind(const std::string& link_path, std::string& file) {
    if (!detail::may_follow(link_path)) return kAccessDenied;
    char* real = ::realpath(link_path.c_str(), nullptr);
    if (real == nullptr) return kAccessDenied;  // a link to nothing
    file = real;
    std::free(real);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kAccessDenied;
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return kAccessDenied;
    return 0;
}

// The bytes of `from` in place of the file a link names, so that the link
// goes on naming it; `from` goes once they are in place.
uint16_t replace_through_link(const std::string& from, const std::string& link_path) {
    std::string file;
    if (const uint16_t e = file_behind(link_path, file)) return e;
    const detail::HostFault fault = detail::replace_whole(from, file);
    return fault.error == 0 ? 0 : detail::dos_error(fault.error, fault.direction);
}

}  // namespace

uint16_t create(const char* path, Handle& out) {
    out = 0;
    detail::Location where;
    const Located located = detail::locate(path, where);
    if (!names_a_place(located)) return detail::error_of(located, where);
    if (where.is_directory) return kAccessDenied;
    const Handle h = free_handle();
    if (h == 0) return kTooManyOpenFiles;
    Fd fd;
    // Cut only once the lock is held: a file someone has open stays whole.
    if (const uint16_t e = open_locked(where.host_path, O_RDWR | O_CREAT, Direction::write, fd)) return e;
    if (::ftruncate(fd.get(), 0) != 0) return detail::dos_error(errno, Direction::write);
    detail::state().handles[h] = std::move(fd);
    out = h;
    return 0;
}

uint16_t create_new(const char* path, Handle& out) {
    out = 0;
    detail::Location where;
    const Located located = detail::locate(path, where);
    if (located == Located::entry) return where.is_directory ? kAccessDenied : kFileExists;
    if (located != Located::name_missing) return detail::error_of(located, where);
    const Handle h = free_handle();
    if (h == 0) return kTooManyOpenFiles;
    Fd fd;
    // Exclusive creation never follows a link, a dangling one included: the
    // name must be free on the host too.
    if (const uint16_t e = open_locked(where.host_path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, Direction::write, fd)) {
        return e;
    }
    detail::state().handles[h] = std::move(fd);
    out = h;
    return 0;
}

uint16_t open(const char* path, uint8_t mode, Handle& out) {
    out = 0;
    const uint8_t access = mode & 0x07;
    if (access > 2) return kInvalidAccessCode;
    detail::Location where;
    if (const Located located = detail::locate(path, where); located != Located::entry) {
        return detail::error_of(located, where);
    }
    if (where.is_directory) return kAccessDenied;
    const Handle h = free_handle();
    if (h == 0) return kTooManyOpenFiles;
    const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    Fd fd;
    if (const uint16_t e = open_locked(where.host_path, flags,
                                       access == 0 ? Direction::read : Direction::write, fd)) {
        return e;
    }
    detail::state().handles[h] = std::move(fd);
    out = h;
    return 0;
}

uint16_t close(Handle h) {
    if (fd_of(h) < 0) return kInvalidHandle;
    // The descriptor is gone whatever close answers; only its error is reported.
    if (!detail::state().handles[h].close() && errno != EINTR) return detail::dos_error(errno, Direction::write);
    return 0;
}

uint16_t read(Handle h, void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    const int fd = fd_of(h);
    if (fd < 0) return kInvalidHandle;
    const ssize_t n = retry_on_signal([&] { return ::read(fd, buffer, count); });
    // A handle opened the other way round: DOS says access denied.
    if (n < 0) return errno == EBADF ? kAccessDenied : detail::dos_error(errno, Direction::read);
    done = static_cast<uint16_t>(n);
    return 0;
}

uint16_t write(Handle h, const void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    const int fd = fd_of(h);
    if (fd < 0) return kInvalidHandle;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t written = 0;
    while (written < count) {
        const ssize_t n = retry_on_signal([&] { return ::write(fd, bytes + written, count - written); });
        if (n < 0) {
            // DOS reports a full disk as fewer bytes written, not as an error.
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;
            done = static_cast<uint16_t>(written);
            return errno == EBADF ? kAccessDenied : detail::dos_error(errno, Direction::write);
        }
        if (n == 0) break;
        written += static_cast<size_t>(n);
    }
    done = static_cast<uint16_t>(written);
    return 0;
}

uint16_t get_attributes(const char* path, uint8_t& attributes) {
    attributes = 0;
    // As on DOS, an empty name names nothing, not the current directory.
    if (path == nullptr || path[0] == 0) return kFileNotFound;
    detail::Location where;
    if (const Located located = detail::locate(path, where); located != Located::entry) {
        return detail::error_of(located, where);
    }
    attributes = where.is_root ? detail::kDirectory : where.entry.attributes;
    return 0;
}

uint16_t rename(const char* from, const char* to) {
    detail::Location source;
    if (const Located located = detail::locate(from, source); located != Located::entry) {
        return detail::error_of(located, source);
    }
    if (source.is_root) return kAccessDenied;
    detail::Location target;
    const Located located = detail::locate(to, target);
    if (!names_a_place(located)) return detail::error_of(located, target);
    if (target.is_directory) return kAccessDenied;
    if (source.drive != target.drive) return kNotSameDevice;
    // A link keeps naming its file: that file is what is replaced.
    if (located == Located::entry && is_link(target.host_path)) {
        return replace_through_link(source.host_path, target.host_path);
    }
    // What DOS does not list (a FIFO, a device, a link to nothing) is never replaced unseen.
    struct stat unlisted {};
    if (located == Located::name_missing && ::lstat(target.host_path.c_str(), &unlisted) == 0) return kAccessDenied;
    if (::rename(source.host_path.c_str(), target.host_path.c_str()) != 0) {
        return detail::dos_error(errno, Direction::write);
    }
    return 0;
}

uint16_t remove(const char* path) {
    detail::Location where;
    const Located located = detail::locate(path, where);
    // A link goes, never what it points to: one to a directory as well as one
    // that points nowhere (which no listing shows, but which holds the name).
    if (names_a_place(located) && !where.is_root && is_link(where.host_path)) {
        if (::unlink(where.host_path.c_str()) != 0) return detail::dos_error(errno, Direction::write);
        return 0;
    }
    if (located != Located::entry) return detail::error_of(located, where);
    if (where.is_root || where.is_directory) return kAccessDenied;
    if (::unlink(where.host_path.c_str()) != 0) return detail::dos_error(errno, Direction::write);
    return 0;
}

bool is_cdrom_root(const char* path) {
    if (!path || path[0] == 0 || path[1] != ':' || path[2] != '\\' || path[3] != 0) return false;
    const uint8_t letter = detail::upcase(static_cast<uint8_t>(path[0]));
    if (letter < 'A' || letter > 'Z') return false;
    return drive_kind(static_cast<uint8_t>(letter - 'A' + 1)) == kCdromDrive;
}

bool is_console(Handle h) {
    const int fd = h < 3 ? h : fd_of(h);
    return fd >= 0 && ::isatty(fd) == 1;
}

bool is_link(const char* dos_path) {
    std::string host_path;
    const uint16_t found = resolve(dos_path, host_path);
    return (found == 0 || found == kFileNotFound) && is_link(host_path);
}

FileStamp file_stamp(const char* dos_path) {
    std::string host_path;
    struct stat st {};
    if (resolve(dos_path, host_path) != 0 || ::stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            static_cast<uint64_t>(st.st_ctim.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(st.st_ctim.tv_nsec)};
}

std::string unlisted_kind(const char* dos_path) {
    std::string host_path;
    const uint16_t found = resolve(dos_path, host_path);
    if (found != 0 && found != kFileNotFound) return "";
    return host_kind(host_path);
}

std::string host_kind(const std::string& host_path) {
    struct stat st {};
    if (::lstat(host_path.c_str(), &st) != 0) return "";
    if (S_ISLNK(st.st_mode) && ::stat(host_path.c_str(), &st) != 0) return "a link to nothing";
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return "";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "no file";
}

}  // namespace platform::dos
