// The pseudo-terminal session of a launched program.
//
// The launched program sees an 80 × 25 terminal of its own. Its output goes
// through the teletype onto the active page, and the PC's one keyboard buffer
// serves both programs: keys waiting in it when the program starts, and keys
// typed while it runs, go to the program as terminal input and are its alone.
// Its terminal echoed them as typed to it, so what it leaves unread ends with
// it; a key typed once it has ended waits in the buffer for the caller.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bios.h"
#include "platform/dos/exec.h"
#include "platform/dos/exec_keys.h"
#include "platform/dos/exec_output.h"
#include "platform/dos/exec_page.h"
#include "platform/runtime.h"

namespace platform::dos::detail {

namespace {

// After a hangup of the user's session the program gets this long to end by itself.
constexpr auto kHangupGrace = std::chrono::seconds(2);

// One launched program: its pseudo-terminal, its output on the page, its input.
class Session {
public:
    Session(Fd master, Fd slave, pid_t pid)
        : master_(std::move(master)), slave_(std::move(slave)), pid_(pid), group_(pid) {
        ::fcntl(master_.get(), F_SETFL, ::fcntl(master_.get(), F_GETFL) | O_NONBLOCK);
        pidfd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    }

    // Returns how the program ended.
    ExitStatus run() {
        TerminalSignalsOff signals_off;
        Host& h = host();
        const bool live = h.live_input();
        take_keys();  // what waits in the buffer when it starts is its own
        for (;;) {
            // Looked at before any key is taken: once the program has ended,
            // keys typed stay in the buffer for whatever the caller waits for.
            if (reap(false)) break;
            if (live) h.pump(pc(), Poll::Key);
            take_keys();
            send_keys();
            if (termination_requested()) hang_up();

            pollfd fds[3];
            fds[0] = {master_.get(), static_cast<short>(POLLIN | (to_child_.empty() ? 0 : POLLOUT)), 0};
            fds[1] = {live && !input_gone_ ? h.input_fd() : -1, POLLIN, 0};
            fds[2] = {pidfd_.get(), POLLIN, 0};
            const int r = ::poll(fds, 3, wait_ms());
            if (r < 0 && errno != EINTR) break;
            if (r == 0) page_.waited_idle();
            if (r > 0 && fds[1].revents) input_seen_ = std::chrono::steady_clock::now();
            // A terminal that has gone away reports so on every poll: watched
            // on, it would keep the loop spinning while the program is hung up.
            if (r > 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) input_gone_ = true;
            if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) read_output(kReadsPerPass);
            page_.present();
        }
        // Everything the program wrote before it ended is in the terminal by now.
        read_output(kReadsAtEnd);
        filter_.finish([this](uint8_t code) { page_.show(code); });
        page_.finish();
        end_program();
        return ended_;
    }

    ~Session() { end_program(); }

private:
    // A program still there when the session ends (the wait for it failed) is
    // ended with its whole group; asked to end (a hangup), whatever of its
    // group outlived it goes too, deaf to the hangup or not.
    void end_program() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            reap(true);
        }
        if (hung_up_) ::kill(-group_, SIGKILL);
        hung_up_ = false;  // once: the number may name another group later
    }

    // A program that never stops printing must not shut out the keys (Ctrl+C
    // among them) nor the picture; and what it leaves behind when it ends,
    // another process still writing, is not waited for.
    static constexpr int kReadsPerPass = 16;
    static constexpr int kReadsAtEnd = 256;
    static constexpr auto kEscapeWatch = std::chrono::seconds(2);

    void take_keys() {
        Keyboard& kb = pc().keyboard;
        for (;;) {
            kb.feed_from_paste_queue();
            if (!kb.available()) break;
            to_child_ += exec_keys::to_bytes(kb.pop());
        }
    }

    void send_keys() {
        while (!to_child_.empty()) {
            const ssize_t n = retry_on_signal([&] { return ::write(master_.get(), to_child_.data(), to_child_.size()); });
            if (n <= 0) return;
            to_child_.erase(0, static_cast<size_t>(n));
        }
    }

    void read_output(int reads) {
        char buf[4096];
        while (reads-- > 0) {
            const ssize_t n = retry_on_signal([&] { return ::read(master_.get(), buf, sizeof buf); });
            if (n <= 0) return;  // EAGAIN: all there is for now
            filter_.feed(std::string_view(buf, static_cast<size_t>(n)), [this](uint8_t code) { page_.show(code); });
        }
    }

    int wait_ms() const {
        int limit = page_.wait_limit_ms();
        // Without a process descriptor the end of the program is looked for now and then.
        if (pidfd_.get() < 0 && (limit < 0 || limit > 10)) limit = 10;
        if (hung_up_ && (limit < 0 || limit > 50)) limit = 50;
        // A lone Esc waits in the host for the rest of a sequence that may
        // never come: the host is asked again soon after input, so the key gets out.
        if (std::chrono::steady_clock::now() - input_seen_ < kEscapeWatch && (limit < 0 || limit > 20)) limit = 20;
        return limit;
    }

    void hang_up() {
        const auto now = std::chrono::steady_clock::now();
        if (!hung_up_) {
            hung_up_ = true;
            hangup_deadline_ = now + kHangupGrace;
            ::kill(-pid_, SIGHUP);
            ::kill(pid_, SIGCONT);
        } else if (now >= hangup_deadline_) {
            ::kill(-pid_, SIGKILL);
        }
    }

    bool reap(bool wait) {
        if (pid_ <= 0) return true;
        int status = 0;
        const pid_t r = retry_on_signal([&] { return ::waitpid(pid_, &status, wait ? 0 : WNOHANG); });
        if (r == 0) return false;
        pid_ = -1;  // ended (or reaped by someone else: ECHILD)
        if (r > 0) ended_ = exit_status_of(status);
        return true;
    }

    Fd master_;
    Fd slave_;
    Fd pidfd_;
    pid_t pid_;
    const pid_t group_;  // its session's one group: the program leads it (setsid)
    ExitStatus ended_;
    std::string to_child_;
    exec_output::Filter filter_;
    PageOutput page_;
    bool hung_up_ = false;
    bool input_gone_ = false;    // the user's terminal hung up
    std::chrono::steady_clock::time_point input_seen_{};
    std::chrono::steady_clock::time_point hangup_deadline_{};
};

}  // namespace

ExitStatus run_session(Fd master, Fd slave, pid_t pid) {
    Session session(std::move(master), std::move(slave), pid);
    return session.run();
}

}  // namespace platform::dos::detail
