// Keys of the PC's keyboard as the bytes a program in a terminal reads: keys
// typed while a launched program runs go to it as terminal input.
#pragma once

#include <string>

#include "platform/machine.h"

namespace platform::exec_keys {

// The bytes a terminal sends for the key (UTF-8 for characters, ANSI
// sequences for cursor and function keys); empty for a key it has no bytes for.
std::string to_bytes(KeyStroke k);

}  // namespace platform::exec_keys
