// Text compared as ASCII: for host names and words typed on the command line,
// where only A to Z have a case. (DOS names fold by code page 437's own rule:
// dos/internal.h.)
#pragma once

#include <string_view>

namespace platform {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool ascii_same_without_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace platform
