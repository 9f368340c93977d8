// A DOS program's output while its emulator runs headless: the launcher has
// the program's handles 1 and 2 write to OUTPUT.LOG and commits each write,
// and the host follows that file as it grows (inotify tells when), onto the
// page or onto the caller's standard output. The emulator's own words go to a
// file of the run's tree, never to the user's terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/dos/dos_emulator.h"
#include "platform/dos/exec.h"
#include "platform/dos/exec_page.h"
#include "platform/dos/host_exec.h"
#include "platform/dos/internal.h"
#include "platform/runtime.h"
#include "platform/signal_action.h"

namespace platform::dos::detail {

namespace {

// How long an emulator asked to end (Ctrl+C, a hangup) gets before it is killed.
constexpr auto kEndGrace = std::chrono::seconds(2);
// A program that never stops printing must not shut out the keys nor its end.
constexpr int kReadsPerPass = 16;

// The output file, opened once the launcher has made it, read as it grows.
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}

    template <typename Sink>
    void read_new(int reads, const Sink& sink) {
        if (!fd_.valid()) fd_.reset(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!fd_.valid()) return;
        char buf[4096];
        while (reads-- > 0) {
            const ssize_t n = retry_on_signal([&] { return ::read(fd_.get(), buf, sizeof buf); });
            if (n <= 0) return;  // all there is for now
            for (ssize_t i = 0; i < n; ++i) sink(static_cast<uint8_t>(buf[i]));
        }
    }

private:
    std::string path_;
    Fd fd_;
};

// A reader of the output that has gone (a pipe closed) ends the output, not
// the transfer: the tool runs on, unheard, and Tolvane lives to report it.
class PipeSignalIgnored {
public:
    PipeSignalIgnored() {
        const struct sigaction ignore = signal_action(SIG_IGN);
        ::sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~PipeSignalIgnored() { ::sigaction(SIGPIPE, &saved_, nullptr); }
    PipeSignalIgnored(const PipeSignalIgnored&) = delete;
    PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

private:
    struct sigaction saved_ {};
};

// On the caller's standard output, as a Linux program prints: code page 437
// in UTF-8, and DOS's CR LF as one line feed.
class StreamOutput {
public:

    void show(uint8_t code) {
        if (cr_) {
            cr_ = false;
            if (code != '\n') pending_ += '\r';
        }
        if (code == '\r') {
            cr_ = true;
            return;
        }
        pending_ += static_cast<char>(code);
    }
    void flush(bool final) {
        if (final && cr_) pending_ += '\r';
        if (final) cr_ = false;
        const std::string text = cp437_to_host(pending_);
        pending_.clear();
        const char* at = text.data();
        for (size_t left = gone_ ? 0 : text.size(); left > 0;) {
            const ssize_t n = retry_on_signal([&] { return ::write(STDOUT_FILENO, at, left); });
            if (n <= 0) {
                gone_ = true;
                return;
            }
            at += n;
            left -= static_cast<size_t>(n);
        }
    }

private:
    std::string pending_;
    bool cr_ = false;
    bool gone_ = false;  // its reader has gone
};

// Waits for the emulator to end while its program's output goes on as it comes.
class Follower {
public:
    Follower(HostProgram& emulator, const std::string& control_dir, bool attached)
        : emulator_(emulator), output_(control_dir + "/OUTPUT.LOG"), attached_(attached) {
        notify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (notify_.valid()) ::inotify_add_watch(notify_.get(), control_dir.c_str(), IN_CREATE | IN_MODIFY);
    }

    // Whether it ended the emulator itself, on a request to stop.
    bool run() {
        if (attached_) {
            InterruptsIgnored interrupts_ignored;
            PipeSignalIgnored pipe_signal_ignored;
            loop();
            read_rest();
            stream_.flush(true);
        } else {
            {
                TerminalSignalsOff signals_off;
                loop();
            }
            read_rest();
            page_.finish();
        }
        return stopped_;
    }

private:
    void loop() {
        // The command line has no emulated PC's host: only the screen reads keys.
        const bool live = !attached_ && host().live_input();
        while (emulator_.running()) {
            if (!attached_) {
                if (live) host().pump(pc(), Poll::Key);
                take_keys();
            }
            if (termination_requested()) stop();
            pollfd fds[3] = {{notify_.get(), POLLIN, 0},
                             {emulator_.end_descriptor(), POLLIN, 0},
                             {live ? host().input_fd() : -1, POLLIN, 0}};
            const int r = ::poll(fds, 3, wait_ms());
            if (r == 0 && !attached_) page_.waited_idle();
            drain_notices();
            output_.read_new(kReadsPerPass, [this](uint8_t code) { show(code); });
            if (attached_) stream_.flush(false);
            else page_.present();
        }
    }

    // Everything the program wrote before its emulator ended.
    void read_rest() {
        output_.read_new(std::numeric_limits<int>::max(), [this](uint8_t code) { show(code); });
    }

    int wait_ms() const {
        int limit = attached_ ? -1 : page_.wait_limit_ms();
        // Without inotify or a process descriptor the file and the end are looked at now and then.
        if (!notify_.valid() || emulator_.end_descriptor() < 0) limit = limit < 0 || limit > 20 ? 20 : limit;
        return limit;
    }

    void drain_notices() {
        char events[4096];
        while (notify_.valid() && ::read(notify_.get(), events, sizeof events) > 0) {
        }
    }

    // The emulator takes no keys: they are the program's, which cannot have
    // them, and go. Ctrl+C ends the emulator, as Ctrl+Break would end the
    // program under DOS.
    void take_keys() {
        Keyboard& kb = pc().keyboard;
        for (;;) {
            kb.feed_from_paste_queue();
            if (!kb.available()) break;
            const KeyStroke key = kb.pop();
            if (key.ch == 0x03) stop();
        }
    }

    void stop() {
        stopped_ = true;
        emulator_.end(kEndGrace);
    }

    void show(uint8_t code) {
        if (attached_) stream_.show(code);
        else page_.show(code);
    }

    HostProgram& emulator_;
    OutputFile output_;
    bool attached_;
    bool stopped_ = false;
    Fd notify_;
    PageOutput page_;
    StreamOutput stream_;
};

}  // namespace

bool follow_emulator(HostProgram& emulator, const std::string& control_dir, bool attached) {
    Follower follower(emulator, control_dir, attached);
    return follower.run();
}

}  // namespace platform::dos::detail
