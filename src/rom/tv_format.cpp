#include "rom/tv_format.h"

#include <cctype>
#include <string>

namespace rom {

namespace {

constexpr std::string_view kFormats[] = {"NTSC", "PAL", "SECAM", "NTSC50", "PAL60", "SECAM60"};

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The format a word names, or empty.
std::string_view format_word(std::string_view word) {
    const std::string up = upper(word);
    for (std::string_view f : kFormats)
        if (up == f) return f;
    return {};
}

}  // namespace

std::string_view tv_format(std::string_view name) {
    // Only the file's own name counts, not its extension's letters alone.
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    for (size_t at = 0; at < name.size();) {
        if (!is_word_char(name[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < name.size() && is_word_char(name[end])) ++end;
        const std::string_view word = name.substr(at, end - at);
        if (const std::string_view f = format_word(word); !f.empty()) return f;
        // A country tag stands alone in its brackets.
        const bool bracketed = at > 0 && name[at - 1] == '(' && end < name.size() && name[end] == ')';
        const std::string up = upper(word);
        if (bracketed && (up == "E" || up == "EUROPE")) return "PAL";
        at = end;
    }
    return {};
}

}  // namespace rom
