// The host's file descriptors: one owner that closes them, one owner of the
// directory streams over them, and one way to repeat a call that a signal
// interrupted. Every descriptor the program makes is handed to an Fd in the
// statement that makes it, and every directory stream is a DirStream (house
// rules, checked).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// Owns a descriptor and closes it when it goes; -1 owns nothing.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, for a caller that wants close's answer (a file written
    // through it); false with the errno when close failed. The descriptor is
    // gone either way.
    bool close() {
        const int fd = release();
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

// A host directory open for reading, and the descriptor under it, closed
// when it goes.
class DirStream {
public:
    // The directory at `path`.
    explicit DirStream(const char* path) : dir_(::opendir(path)), error_(dir_ != nullptr ? 0 : errno) {}
    // The directory open at `fd`, which the stream takes: closed with it, or
    // at once when no stream can be made over it.
    explicit DirStream(Fd fd) {
        dir_ = fd.valid() ? ::fdopendir(fd.get()) : nullptr;
        if (dir_ == nullptr) {
            error_ = fd.valid() ? errno : EBADF;
            return;
        }
        fd.release();
    }
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    ~DirStream() {
        if (dir_ != nullptr) ::closedir(dir_);
    }

    DIR* get() const { return dir_; }
    bool valid() const { return dir_ != nullptr; }
    // The errno of an open that failed; 0 for a stream that is open.
    int error() const { return error_; }

private:
    DIR* dir_ = nullptr;
    int error_ = 0;
};

// A pipe with `flags` (O_CLOEXEC, O_NONBLOCK); false with the errno when the
// host has none to give.
inline bool make_pipe(Fd& read_end, Fd& write_end, int flags) {
    int ends[2];
    if (::pipe2(ends, flags) != 0) return false;
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
    return true;
}

// Calls `call` until it answers other than -1 with EINTR: a signal that
// arrived meanwhile is no failure of the call. (close is not repeated: the
// descriptor is gone after it whatever it answers.)
template <typename Call>
auto retry_on_signal(Call call) {
    for (;;) {
        const auto result = call();
        if (!(result == -1 && errno == EINTR)) return result;
    }
}

}  // namespace platform
