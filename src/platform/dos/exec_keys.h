// Keys of the PC's keyboard as the bytes a program in a terminal reads, and
// back: keys typed while a launched program runs go to it as terminal input,
// and what it left unread returns to the BIOS buffer as key strokes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace platform::exec_keys {

// The bytes a terminal sends for the key (UTF-8 for characters, ANSI
// sequences for cursor and function keys); empty for a key it has no bytes for.
std::string to_bytes(KeyStroke k);

// Terminal input turned back into key strokes. A line feed counts as Enter,
// since the terminal's input processing turns the Enter it got into one.
std::vector<KeyStroke> from_bytes(std::string_view bytes);

}  // namespace platform::exec_keys
