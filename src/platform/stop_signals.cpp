#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/fd.h"
#include "platform/private_copy.h"
#include "platform/runtime.h"
#include "platform/signal_action.h"

namespace platform {

namespace {

std::atomic<int> g_stops{0};
std::atomic<bool> g_caught{false};
// The handler writes a byte to wake the loop; the loop polls the read end.
Fd g_pipe_read;
Fd g_pipe_write;
struct sigaction g_saved[NSIG];
// 0 for a free place; read by the handler, so lock-free.
std::atomic<int> g_child_groups[4];
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls.
void on_stop(int sig) {
    if (g_stops.fetch_add(1) > 0) {
        // No destructor runs after this: what they would remove or end goes now.
        remove_private_copies_now();
        for (const std::atomic<int>& group : g_child_groups) {
            if (const int pgid = group.load(); pgid > 0) ::kill(-pgid, SIGKILL);
        }
        ::_exit(128 + sig);
    }
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_pipe_write.get(), &byte, 1);
    errno = saved_errno;
}

}  // namespace

StopSignals::StopSignals() {
    g_stops = 0;
    if (!make_pipe(g_pipe_read, g_pipe_write, O_CLOEXEC | O_NONBLOCK)) {
        g_pipe_read.reset();
        g_pipe_write.reset();
    }
    const struct sigaction action = signal_action(on_stop, SA_RESTART);
    for (int sig : ending_signals()) ::sigaction(sig, &action, &g_saved[sig]);
    g_caught = true;
}

StopSignals::~StopSignals() {
    for (int sig : ending_signals()) ::sigaction(sig, &g_saved[sig], nullptr);
    g_caught = false;
    g_pipe_read.reset();
    g_pipe_write.reset();
}

bool StopSignals::requested() const { return g_stops.load() > 0; }

int StopSignals::descriptor() const { return g_pipe_read.get(); }

bool stop_signals_caught() { return g_caught.load(); }

void note_child_group(int pgid) {
    for (std::atomic<int>& group : g_child_groups) {
        int free = 0;
        if (group.compare_exchange_strong(free, pgid)) return;
    }
}

void forget_child_group(int pgid) {
    for (std::atomic<int>& group : g_child_groups) {
        int noted = pgid;
        group.compare_exchange_strong(noted, 0);
    }
}

}  // namespace platform
