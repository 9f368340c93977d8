#include "platform/dos/host_read.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/fd.h"

namespace platform::dos {
namespace {

// Reads into `bytes` from its end on, up to `count` bytes in all; false with
// errno when a read fails.
bool read_up_to(int fd, std::vector<std::uint8_t>& bytes, std::size_t count) {
    while (bytes.size() < count) {
        const std::size_t had = bytes.size();
        bytes.resize(count);
        const ssize_t n = retry_on_signal([&] { return ::read(fd, bytes.data() + had, count - had); });
        bytes.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n < 0) return false;
        if (n == 0) break;
    }
    return true;
}

HostFile failed(HostFile f, int error) {
    f.result = HostFile::Result::failed;
    f.error = error;
    return f;
}

}  // namespace

HostFile read_host_file(const std::string& path, std::size_t limit, std::size_t head) {
    HostFile f;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        f.kind = host_kind(path);  // a link to nothing, or no kind at all
        if (!f.kind.empty()) f.result = HostFile::Result::not_a_file;
        else if (error == ENOENT || error == ENOTDIR) f.result = HostFile::Result::missing;
        else return failed(f, error);
        return f;
    }
    if (S_ISDIR(st.st_mode)) {
        f.result = HostFile::Result::directory;
        return f;
    }
    if (!S_ISREG(st.st_mode)) {
        f.result = HostFile::Result::not_a_file;
        f.kind = host_kind(path);
        return f;
    }
    // Without waiting, should a FIFO have taken the file's place meanwhile.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return failed(f, errno);
    if (::fstat(fd.get(), &st) != 0) return failed(f, errno);
    // Held until the descriptor closes.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return failed(f, errno);
        f.result = HostFile::Result::locked;
        return f;
    }
    if (!S_ISREG(st.st_mode)) {
        f.result = HostFile::Result::not_a_file;
        f.kind = S_ISDIR(st.st_mode) ? "a directory" : "no file";
        return f;
    }
    f.size = static_cast<std::uint64_t>(st.st_size);
    if (f.size > limit) {
        f.result = HostFile::Result::too_large;
        if (!read_up_to(fd.get(), f.bytes, head)) return failed(f, errno);
        return f;
    }
    // One byte more than the size, and more only when the file has grown.
    if (!read_up_to(fd.get(), f.bytes, static_cast<std::size_t>(f.size) + 1)) return failed(f, errno);
    if (f.bytes.size() > f.size && !read_up_to(fd.get(), f.bytes, limit + 1)) return failed(f, errno);
    if (f.bytes.size() > limit) {
        f.result = HostFile::Result::too_large;  // it grew while it was read: its size now is not known
        f.size = 0;
        f.bytes.resize(head);
        return f;
    }
    f.result = HostFile::Result::file;
    f.size = f.bytes.size();
    return f;
}

}  // namespace platform::dos
