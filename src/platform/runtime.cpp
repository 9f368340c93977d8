#include "platform/runtime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

Machine g_pc;
std::unique_ptr<Host> g_host;
unsigned g_host_serial = 0;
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

void install_host(std::unique_ptr<Host> h) {
    g_host = std::move(h);
    ++g_host_serial;
}

unsigned host_serial() { return g_host_serial; }

bool termination_requested() { return g_termination != 0; }
void request_termination() { g_termination = 1; }
void clear_termination_request() { g_termination = 0; }

}  // namespace platform
