#include "platform/runtime.h"

#include <malloc.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

Machine g_pc;
std::unique_ptr<Host> g_host;
volatile sig_atomic_t g_termination = 0;
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
sigset_t g_before_hold;

sigset_t Ending_Set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kEndingSignals) sigaddset(&set, sig);
    return set;
}

}  // namespace

void set_allocator_policy() {
    constexpr int kMappedFrom = 128 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    ::mallopt(M_TRIM_THRESHOLD, kMappedFrom);
}

Machine& pc() { return g_pc; }

Host& host() {
    if (!g_host) {
        std::fputs("tolvane: no host is installed for the emulated PC\n", stderr);
        std::abort();
    }
    return *g_host;
}

bool host_installed() { return g_host != nullptr; }

// The waits' times are on the host's clock: a new host starts them afresh.
void install_host(std::unique_ptr<Host> h) {
    g_host = std::move(h);
    g_pc.waits = {};
}

bool termination_requested() { return g_termination != 0; }
void request_termination() { g_termination = 1; }
void clear_termination_request() { g_termination = 0; }

std::span<const int> ending_signals() { return kEndingSignals; }

EndingsHeld::EndingsHeld() {
    const sigset_t set = Ending_Set();
    ::pthread_sigmask(SIG_BLOCK, &set, &g_before_hold);
}

// What came meanwhile is delivered here, to the handlers as ever.
EndingsHeld::~EndingsHeld() { ::pthread_sigmask(SIG_SETMASK, &g_before_hold, nullptr); }

}  // namespace platform
