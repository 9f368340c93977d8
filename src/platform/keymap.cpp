/*
 * Finds the scan code that goes with a character. scan_for_ascii searches the unshifted and
 * shifted rows alike; for_char and alt build on it and pair the code with the character or with 0.
 */
#include "platform/keymap.h"

#include <cstring>

namespace platform::keys {

uint8_t scan_for_ascii(uint8_t ch) {
    static const char* const kRows[] = {
        "1234567890-=",       // 02h..0Dh
        "qwertyuiop[]",       // 10h..1Bh
        "asdfghjkl;'`",       // 1Eh..29h
        "\\zxcvbnm,./",       // 2Bh..35h
    };
    static const char* const kShifted[] = {
        "!@#$%^&*()_+",
        "QWERTYUIOP{}",
        "ASDFGHJKL:\"~",
        "|ZXCVBNM<>?",
    };
    // Codes run on along a row: 'e' is third in its row, so 0x10 + 2 = 0x12.
    static const uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2B};
    if (ch == ' ') return 0x39;
    if (ch == 0x0D) return 0x1C;
    if (ch == 0x09) return 0x0F;
    if (ch == 0x08 || ch == 0x7F) return 0x0E;
    if (ch == 0x1B) return 0x01;
    // strchr also matches a string's terminator, so 0 would otherwise come out as 0x02 + 12 =
    // 0x0E.
    if (ch == 0) return 0;
    for (int r = 0; r < 4; ++r) {
        if (const char* p = std::strchr(kRows[r], ch)) return static_cast<uint8_t>(kFirst[r] + (p - kRows[r]));
        if (const char* p = std::strchr(kShifted[r], ch)) return static_cast<uint8_t>(kFirst[r] + (p - kShifted[r]));
    }
    return 0;
}

KeyStroke for_char(uint8_t ch) {
    // Code 3 becomes 'c', scan code 0x2E; Backspace, Tab and Enter keep their own keys.
    if (ch >= 1 && ch <= 26 && ch != 0x08 && ch != 0x09 && ch != 0x0D) {
        return {ch, scan_for_ascii(static_cast<uint8_t>('a' + ch - 1))};
    }
    return {ch, scan_for_ascii(ch)};
}

KeyStroke alt(char letter) {
    const uint8_t lower = (letter >= 'A' && letter <= 'Z') ? static_cast<uint8_t>(letter + 32) : static_cast<uint8_t>(letter);
    return {0, scan_for_ascii(lower)};
}

}  // namespace platform::keys
