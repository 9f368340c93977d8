// The host's file descriptors: one owner that closes them, and one way to
// repeat a call that a signal interrupted.
#pragma once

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

private:
    int fd_ = -1;
};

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
