// DOS names in code page 437: how DOS folds their case, which bytes a name
// may hold, host bytes to code page 437 and back, and the 8.3 rule.
#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos/internal.h"

namespace platform::dos::detail {

bool is_ascii(std::string_view text) {
    // Eight bytes at a time without a branch per byte: names by the thousand come through here.
    uint64_t any = 0;
    size_t at = 0;
    for (; at + sizeof any <= text.size(); at += sizeof any) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        any |= word;
    }
    for (; at < text.size(); ++at) any |= static_cast<uint8_t>(text[at]);
    return (any & 0x8080808080808080ull) == 0;
}

uint8_t upcase(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
    switch (c) {
        case 0x81: return 0x9A;  // ü
        case 0x82: return 0x90;  // é
        case 0x84: return 0x8E;  // ä
        case 0x86: return 0x8F;  // å
        case 0x87: return 0x80;  // ç
        case 0x91: return 0x92;  // æ
        case 0x94: return 0x99;  // ö
        case 0xA4: return 0xA5;  // ñ
        default: return c;
    }
}

bool same_dos_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upcase(static_cast<uint8_t>(a[i])) != upcase(static_cast<uint8_t>(b[i]))) return false;
    }
    return true;
}

namespace {

struct AllowedBytes {
    bool allowed[256] = {};
    constexpr AllowedBytes() {
        for (int c = 0x80; c < 256; ++c) allowed[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c) allowed[c] = allowed[c + 'a' - 'A'] = true;
        for (int c = '0'; c <= '9'; ++c) allowed[c] = true;
        for (const char c : std::string_view("!#$%&'()-@^_`{}~")) allowed[static_cast<uint8_t>(c)] = true;
    }
};
constexpr AllowedBytes kAllowedBytes;

}  // namespace

bool allowed_in_name(uint8_t c) { return kAllowedBytes.allowed[c]; }

bool host_to_cp437(std::string_view host, std::string& out) {
    if (is_ascii(host)) {  // the same bytes in both: most names, quickly
        out.assign(host);
        return true;
    }
    out.clear();
    while (!host.empty()) {
        char32_t c = 0;
        const int length = cp437::decode_utf8(host, c);
        if (length == 0 || c == 0xFFFD) return false;
        const int code = cp437::from_unicode(c);
        if (code < 0) return false;
        out += static_cast<char>(code);
        host.remove_prefix(static_cast<size_t>(length));
    }
    return true;
}

std::string cp437_to_host(std::string_view cp437_text) {
    std::string out;
    for (const char c : cp437_text) {
        const auto code = static_cast<uint8_t>(c);
        if (code < 0x80) {
            out += c;
        } else {
            cp437::append_utf8(out, cp437::to_unicode(code));
        }
    }
    return out;
}

bool is_valid_83(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > kBaseLength) return false;
    if (dot != std::string_view::npos && (extension.empty() || extension.size() > kExtensionLength)) {
        return false;
    }
    auto all_allowed = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(),
                           [](char c) { return allowed_in_name(static_cast<uint8_t>(c)); });
    };
    return all_allowed(base) && all_allowed(extension);
}

}  // namespace platform::dos::detail
