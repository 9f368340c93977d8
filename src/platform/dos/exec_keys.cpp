#include "platform/dos/exec_keys.h"

#include "platform/cp437.h"
#include "platform/keymap.h"

namespace platform::exec_keys {

namespace {

// Extended keys (character 0) and the sequences an xterm-like terminal sends for them.
struct Sequence {
    uint8_t scan;
    std::string_view bytes;
};

constexpr Sequence kSequences[] = {
    {0x48, "\x1b[A"},    {0x50, "\x1b[B"},    {0x4D, "\x1b[C"},    {0x4B, "\x1b[D"},
    {0x47, "\x1b[H"},    {0x4F, "\x1b[F"},    {0x49, "\x1b[5~"},   {0x51, "\x1b[6~"},
    {0x52, "\x1b[2~"},   {0x53, "\x1b[3~"},   {0x3B, "\x1bOP"},    {0x3C, "\x1bOQ"},
    {0x3D, "\x1bOR"},    {0x3E, "\x1bOS"},    {0x3F, "\x1b[15~"},  {0x40, "\x1b[17~"},
    {0x41, "\x1b[18~"},  {0x42, "\x1b[19~"},  {0x43, "\x1b[20~"},  {0x44, "\x1b[21~"},
    {0x73, "\x1b[1;5D"}, {0x74, "\x1b[1;5C"}, {0x77, "\x1b[1;5H"}, {0x75, "\x1b[1;5F"},
    {0x84, "\x1b[5;5~"}, {0x76, "\x1b[6;5~"}, {0x03, std::string_view("\0", 1)},
};

// Alt+letter and Alt+digit keys: character 0 and the key's scan code; a terminal sends ESC and the key.
constexpr std::string_view kAltKeys = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string to_bytes(KeyStroke k) {
    // Enhanced keyboards give the grey cursor keys as E0h and their scan code.
    const bool extended = k.ch == 0 || (k.ch == 0xE0 && k.scan != 0);
    if (!extended) {
        if (k.scan == 0x0E && k.ch == 0x08) return "\x7f";  // Backspace as terminals send it
        if (k.scan == 0x0E && k.ch == 0x7F) return "\x08";  // Ctrl+Backspace
        if (k.ch < 0x80) return std::string(1, static_cast<char>(k.ch));
        return cp437::to_utf8(k.ch);
    }
    for (const Sequence& s : kSequences) {
        if (s.scan == k.scan) return std::string(s.bytes);
    }
    for (char c : kAltKeys) {
        if (keys::scan_for_ascii(static_cast<uint8_t>(c)) == k.scan) return std::string("\x1b") + c;
    }
    return {};
}

}  // namespace platform::exec_keys
