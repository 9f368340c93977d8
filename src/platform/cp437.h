// Code page 437, the PC's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::cp437 {

// The glyph a PC shows for the code (control codes as their symbols, 00h as a blank).
char32_t to_unicode(uint8_t code);

// The code for a Unicode character; -1 when code page 437 has none.
// Control characters below 20h map onto themselves.
int from_unicode(char32_t c);

// UTF-8 of the glyph for the code.
std::string to_utf8(uint8_t code);

// Decodes one UTF-8 sequence at the front of `in`; returns its length (0 for an
// incomplete one, which needs more bytes) and stores the character, or
// U+FFFD for an invalid sequence (length 1 then).
int decode_utf8(std::string_view in, char32_t& out);

void append_utf8(std::string& out, char32_t c);

}  // namespace platform::cp437
