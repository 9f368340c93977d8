#include "platform/terminal/terminal_host.h"

// Placeholder until the terminal backend lands.
namespace platform::terminal {
std::unique_ptr<Host> start(std::string& error) {
    error = "the terminal backend is not built yet";
    return nullptr;
}
}  // namespace platform::terminal
