// The DOS programs of the tests (tests/dos_programs, assembled by nasm at test
// time) and what they print: TAILECHO.EXE its tail in hexadecimal and exit 0
// (TAIL3.EXE exit 3, TAILECHO.COM the same as a .COM), DIGEST.EXE the CRC-32
// and size of the file its tail names, DUMPER.EXE a dump written there
// (HALFDUMP.EXE its first half, then thirty seconds' wait), WAITER.EXE a
// line, two seconds, another line (LONGWAIT.EXE thirty seconds). They run under Debian's dosbox, which the tests need on PATH.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/digest.h"

namespace dos_programs {

inline std::filesystem::path Program(const char* name) {
    return std::filesystem::path(TOLVANE_DOS_PROGRAMS_DIR) / name;
}

// Whether dosbox is on PATH, as the suites that run it need it (make deps installs it).
inline bool Dosbox_On_Path() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

inline std::string Hex(const std::string& bytes) {
    std::string text;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02X", c);
        text += two;
    }
    return text;
}

// TAILECHO's line for a tail: the length byte, the characters, 0Dh, as DOS
// puts them at PSP:80h.
inline std::string Tail_Line(const std::string& tail) {
    return "TAIL " + Hex(std::string(1, static_cast<char>(tail.size())) + tail + "\r");
}

// DIGEST's line for a file's bytes.
inline std::string Digest_Line(const std::string& bytes) {
    platform::Digest digest;
    digest.add(bytes.data(), bytes.size());
    std::string crc = digest.crc32_hex();
    for (char& c : crc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    char size[16];
    std::snprintf(size, sizeof size, "%08zX", bytes.size());
    return "CRC32 " + crc + " SIZE " + size;
}

// What DUMPER writes: 4096 bytes, byte i holding (i * 7 + 3) mod 256.
inline std::string Dump_Bytes() {
    std::string bytes(4096, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

}  // namespace dos_programs
