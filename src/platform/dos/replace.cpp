// A file replaced by name, whole or not at all: the one way both a DOS rename
// through a link and a DOS program's dump put new bytes where a file was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/dos/internal.h"
#include "platform/fd.h"

namespace platform::dos::detail {

namespace {

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The replaced file's mode and owner on the file open at `fd`. Only root may
// give a file away: for anyone else it stays their own, as one made anew would be.
void give_mode_and_owner(int fd, const struct stat& like) {
    if (::fchown(fd, like.st_uid, like.st_gid) != 0) {
        // Not this process's to give.
    }
    ::fchmod(fd, like.st_mode & 0777);
}

// The regular file at `path`, when there is one.
bool regular_file_at(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode); }

// Copies what is left to read of `from` into `to` and makes it last.
HostFault copy_and_sync(int from, int to) {
    std::array<char, 8192> buffer;
    for (;;) {
        const ssize_t got = retry_on_signal([&] { return ::read(from, buffer.data(), buffer.size()); });
        if (got < 0) return {errno, Direction::read};
        if (got == 0) break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = retry_on_signal([&] { return ::write(to, buffer.data() + put, static_cast<size_t>(got - put)); });
            if (n <= 0) return {n < 0 ? errno : EIO, Direction::write};
            put += n;
        }
    }
    if (::fsync(to) != 0) return {errno, Direction::write};
    return {};
}

// Makes `.NAME.PID-N.NEW` beside `file` afresh, with the first free N. The
// mode it is made with is never wider than the file's own, the mask applied.
Fd make_beside(const std::string& file, mode_t mode, std::string& fresh) {
    const size_t slash = file.rfind('/');
    for (int attempt = 0; attempt < 10; ++attempt) {
        fresh = file.substr(0, slash + 1) + "." + file.substr(slash + 1) + "." + std::to_string(::getpid()) + "-" +
                std::to_string(attempt) + ".NEW";
        Fd fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.valid() || errno != EEXIST) return fd;
    }
    return Fd();
}

}  // namespace

// A link is followed as the kernel's protected links would follow it, since
// its file is found by name and then replaced.
bool may_follow(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    struct stat folder {};
    if (::stat(directory_of(path).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

HostFault replace_whole(const std::string& from, const std::string& target) {
    const Fd source(retry_on_signal([&] { return ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY); }));
    if (!source.valid()) return {errno, Direction::read};
    struct stat st {};
    const bool replacing = regular_file_at(target, st);
    std::string fresh;
    Fd out = make_beside(target, replacing ? st.st_mode & 0777 : 0666, fresh);
    if (!out.valid()) return {errno, Direction::write};
    if (replacing) give_mode_and_owner(out.get(), st);
    HostFault fault = copy_and_sync(source.get(), out.get());
    if (fault.error == 0 && !out.close()) fault = {errno, Direction::write};
    if (fault.error == 0 && ::rename(fresh.c_str(), target.c_str()) != 0) fault = {errno, Direction::write};
    if (fault.error != 0) {
        ::unlink(fresh.c_str());
        return fault;
    }
    ::unlink(from.c_str());
    return {};
}

HostFault rename_over(const std::string& from, const std::string& target) {
    const Fd file(retry_on_signal([&] { return ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY); }));
    if (!file.valid()) return {errno, Direction::read};
    struct stat st {};
    if (regular_file_at(target, st)) give_mode_and_owner(file.get(), st);
    // Made to last before it takes the name: what stands there after a crash is one file or the other, whole.
    if (::fsync(file.get()) != 0) return {errno, Direction::write};
    if (::rename(from.c_str(), target.c_str()) != 0) return {errno, Direction::write};
    return {};
}

}  // namespace platform::dos::detail
