// The host of a real run: the user's terminal through ncursesw.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace platform::terminal {

// Takes over the terminal on standard input and output (alternate screen,
// keypad, mouse and paste modes) and arranges that it is given back on every
// way out. Returns null with a one-line reason when there is no terminal.
std::unique_ptr<Host> start(std::string& error);

}  // namespace platform::terminal
