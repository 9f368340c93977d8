#include "platform/runtime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

Machine g_pc;
std::unique_ptr<Host> g_host;
volatile sig_atomic_t g_termination = 0;

}  // namespace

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

}  // namespace platform
