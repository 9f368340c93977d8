// The US PC keyboard as the BIOS reports it: (character, scan code) pairs.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace platform::keys {

constexpr KeyStroke Esc{0x1B, 0x01};
constexpr KeyStroke Enter{0x0D, 0x1C};
constexpr KeyStroke Tab{0x09, 0x0F};
constexpr KeyStroke Backspace{0x08, 0x0E};
constexpr KeyStroke CtrlBackspace{0x7F, 0x0E};
constexpr KeyStroke Up{0, 0x48};
constexpr KeyStroke Down{0, 0x50};
constexpr KeyStroke Left{0, 0x4B};
constexpr KeyStroke Right{0, 0x4D};
constexpr KeyStroke Home{0, 0x47};
constexpr KeyStroke End{0, 0x4F};
constexpr KeyStroke PgUp{0, 0x49};
constexpr KeyStroke PgDn{0, 0x51};
constexpr KeyStroke Ins{0, 0x52};
constexpr KeyStroke Del{0, 0x53};
constexpr KeyStroke F(int n) { return {0, static_cast<uint8_t>(0x3B + n - 1)}; }  // F1 to F10

// The scan code of the key that types an ASCII character on a US keyboard; 0 for none.
uint8_t scan_for_ascii(uint8_t ch);

// The key that types a character: ASCII with its scan code, Ctrl+letter codes
// 1 to 26 with the letter's scan code, any other code with scan code 0.
KeyStroke for_char(uint8_t ch);

// Alt+letter: character 0 and the letter's scan code.
KeyStroke alt(char letter);

}  // namespace platform::keys
