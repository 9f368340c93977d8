#include "rom/rom.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>

namespace rom {
using namespace detail;
namespace {

using GridType = CartType;

// DPC images carry 8K of program, 2K of display data and up to 256 bytes more.
constexpr std::size_t kDpcMin = 10240;
constexpr std::size_t kDpcMax = 10496;

// A code of the grid that names a cartridge (not Auto Detect), or null.
const GridType* grid_type(std::string_view code) {
    const CartType* t = cart_type(code);
    return t != nullptr && t->console != Console::unknown ? t : nullptr;
}

// The few words the one-line question names a type by.
std::string short_name(const CartType& t) {
    if (t.console == Console::atari7800) {
        std::string_view s = t.schemes[0];
        if (s == "supergame") return "SuperGame";
        if (s == "absolute") return "Absolute";
        if (s == "activision") return "Activision";
        return std::string(s);
    }
    if (t.row <= 2) return t.label;
    return t.schemes[0];
}

// ---- 2600 ------------------------------------------------------------------

struct Signature {
    std::uint8_t bytes[3];
    std::size_t length;
};
using Signatures = std::initializer_list<Signature>;

// Non-overlapping occurrences of a run of bytes anywhere in the image,
// counted up to `enough`.
int count_runs(Bytes image, const Signature& sig, int enough) {
    int found = 0;
    auto from = image.begin();
    while (found < enough) {
        auto at = std::search(from, image.end(), sig.bytes, sig.bytes + sig.length);
        if (at == image.end()) break;
        ++found;
        from = at + static_cast<std::ptrdiff_t>(sig.length);
    }
    return found;
}

bool has_any(Bytes image, Signatures sigs) {
    return std::any_of(sigs.begin(), sigs.end(), [&](const Signature& s) { return count_runs(image, s, 1) > 0; });
}

const Signatures kE0 = {{{0x8D, 0xE0, 0x1F}, 3}, {{0x8D, 0xE0, 0x5F}, 3}, {{0x8D, 0xE9, 0xFF}, 3},
                        {{0x0C, 0xE0, 0x1F}, 3}, {{0xAD, 0xE0, 0x1F}, 3}, {{0xAD, 0xE9, 0xFF}, 3},
                        {{0xAD, 0xED, 0xFF}, 3}, {{0xAD, 0xF3, 0xBF}, 3}};
const Signatures kE7Small = {{{0xAD, 0xE4, 0xFF}, 3}, {{0xAD, 0xE5, 0xFF}, 3}, {{0xAD, 0xE6, 0xFF}, 3}};
const Signatures kE7 = {{{0xAD, 0xE2, 0xFF}, 3}, {{0xAD, 0xE5, 0xFF}, 3}, {{0xAD, 0xE5, 0x1F}, 3},
                        {{0xAD, 0xE7, 0x1F}, 3}, {{0x0C, 0xE7, 0x1F}, 3}, {{0x8D, 0xE7, 0xFF}, 3},
                        {{0x8D, 0xE7, 0x1F}, 3}};
const Signatures kEF = {{{0x0C, 0xE0, 0xFF}, 3}, {{0xAD, 0xE0, 0xFF}, 3}, {{0x0C, 0xE0, 0x1F}, 3},
                        {{0xAD, 0xE0, 0x1F}, 3}};
const Signature kSta3E = {{0x85, 0x3E}, 2};
const Signature kSta3F = {{0x85, 0x3F}, 2};

bool halves_equal(Bytes image) {
    std::size_t half = image.size() / 2;
    return std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(half),
                      image.begin() + static_cast<std::ptrdiff_t>(half));
}

// The SuperChip's RAM answers in the first 256 bytes of every 4K bank, so a
// dump of such a cartridge holds the same 128 bytes twice at each bank's start.
bool superchip_pattern(Bytes image) {
    if (image.size() % (4 * K) != 0 || image.empty()) return false;
    for (std::size_t bank = 0; bank < image.size(); bank += 4 * K)
        if (std::memcmp(&image[bank], &image[bank + 128], 128) != 0) return false;
    return true;
}

// 3E (writes to $3E and $3F) before 3F (writes to $3F alone).
const char* tigervision_scheme(Bytes image) {
    if (count_runs(image, kSta3F, 2) < 2) return nullptr;
    return count_runs(image, kSta3E, 1) > 0 ? "3E" : "3F";
}

const char* type_of_scheme(std::string_view scheme) {
    const CartType* t = cart_type_for_scheme(Console::vcs2600, scheme, 0);
    return t != nullptr ? t->code : nullptr;
}

// The usual name of a 2600 scheme the grid has no type for.
const char* scheme_maker(std::string_view scheme) {
    if (scheme == "3F") return "Tigervision";
    if (scheme == "3E") return "Tigervision with RAM";
    if (scheme == "AR") return "Supercharger";
    if (scheme == "EF") return "Homestar";
    if (scheme == "EFSC") return "Homestar with RAM";
    return nullptr;
}

// The 2600 scheme by size and content; nullptr for a size no rule takes.
const char* scheme_by_content(Bytes image, bool& superchip) {
    const std::size_t n = image.size();
    const bool ram = superchip_pattern(image);
    superchip = false;
    if (n == 0) return nullptr;
    if (n <= 2 * K) return "2K";
    // Short of 4K, as the reference detector takes it: a 4K cartridge holds it.
    if (n < 4 * K) return "4K";
    if (n == 4 * K) return halves_equal(image) ? "2K" : "4K";
    if (n == 8 * K) {
        if (ram) { superchip = true; return "F8SC"; }
        if (halves_equal(image)) return "4K";
        if (has_any(image, kE0)) return "E0";
        if (const char* tv = tigervision_scheme(image)) return tv;
        if (has_any(image, kE7Small)) return "E7";
        return "F8";
    }
    if (n >= kDpcMin && n <= kDpcMax) return "DPC";
    if (n == 12 * K) return has_any(image, kE7) ? "E7" : "FA";
    if (n == 16 * K) {
        if (ram) { superchip = true; return "F6SC"; }
        return has_any(image, kE7) ? "E7" : "F6";
    }
    if (n == 32 * K) {
        if (ram) { superchip = true; return "F4SC"; }
        if (const char* tv = tigervision_scheme(image)) return tv;
        return "F4";
    }
    if (n == 64 * K) {
        if (const char* tv = tigervision_scheme(image)) return tv;
        if (has_any(image, kEF)) {
            if (!ram) return "EF";
            superchip = true;
            return "EFSC";
        }
        return "F0";
    }
    // Supercharger images: its 6K of RAM, or 8448-byte loads one after another.
    if (n == 6 * K || n % 8448 == 0) return "AR";
    return nullptr;
}

struct NamedScheme {
    const char* extension;
    const char* scheme;
};
const NamedScheme kExtensions[] = {{"2K", "2K"}, {"4K", "4K"}, {"F8", "F8"}, {"F6", "F6"}, {"F4", "F4"},
                                   {"E0", "E0"}, {"E7", "E7"}, {"FA", "FA"}, {"F0", "F0"}, {"P2", "DPC"},
                                   {"DPC", "DPC"}};

std::string extension_of(std::string_view file_name) {
    std::size_t slash = file_name.find_last_of("/\\");
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return "";
    std::string ext(file_name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

const char* scheme_by_extension(const std::string& ext) {
    for (const NamedScheme& e : kExtensions)
        if (ext == e.extension) return e.scheme;
    return nullptr;
}

void set_2600(Verdict& v, const char* scheme) {
    v.console = Console::vcs2600;
    v.scheme = scheme;
    if (const char* type = type_of_scheme(scheme)) {
        v.type = type;
    } else {
        const char* maker = scheme_maker(scheme);
        v.warnings.push_back(std::string(scheme) + (maker ? std::string(" (") + maker + ")" : "") +
                             " has no type on the grid");
    }
}

}  // namespace

std::string detail::thousands(std::size_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string describe(const Verdict& v) {
    std::string size = size_text(v.data_size);
    if (const GridType* t = grid_type(v.type)) {
        std::string name = short_name(*t);
        // The SuperChip is worth seeing when the type is otherwise plain.
        if (v.superchip) name = v.scheme;
        return v.type + " (" + name + ", " + size + ")";
    }
    if (v.console == Console::vcs2600) {
        const char* maker = scheme_maker(v.scheme);
        return v.scheme + " (" + (maker ? maker : "2600") + ", " + size + ")";
    }
    if (v.console == Console::atari7800)
        return (v.scheme.empty() ? std::string("a 7800 image") : v.scheme) + " (7800, " + size + ")";
    return size;
}

Verdict identify(std::string_view file_name, std::span<const std::uint8_t> bytes) {
    Verdict v;
    v.size = v.data_size = bytes.size();
    if (has_a78_header(bytes)) {
        identify_7800_header(v, bytes);
        return v;
    }
    const std::string ext = extension_of(file_name);
    if (const char* scheme = scheme_by_extension(ext)) {
        v.source = Source::file_name;
        set_2600(v, scheme);
        std::size_t holds = type_capacity(v.type);
        bool fits = v.scheme == "DPC" ? bytes.size() >= kDpcMin && bytes.size() <= kDpcMax
                    : v.scheme == "2K" || v.scheme == "4K" ? bytes.size() <= holds && !bytes.empty()
                                                           : bytes.size() == holds;
        if (!fits)
            v.warnings.push_back("the name says " + v.scheme + ", which takes " + size_text(holds) +
                                 ", but the image holds " + thousands(bytes.size()) + " bytes");
        return v;
    }
    if (ext != "A26" && identify_7800_headerless(v, bytes)) return v;
    v.source = Source::content;
    bool superchip = false;
    if (const char* scheme = scheme_by_content(bytes, superchip)) {
        set_2600(v, scheme);
        v.superchip = superchip;
        return v;
    }
    if (bytes.empty()) v.warnings.push_back("the file is empty");
    else v.warnings.push_back("no scheme of the 2600 or the 7800 takes " + thousands(bytes.size()) + " bytes");
    return v;
}

std::string_view type_label(std::string_view code) {
    const GridType* t = grid_type(code);
    return t ? t->label : "";
}

Console type_console(std::string_view code) {
    const GridType* t = grid_type(code);
    return t ? t->console : Console::unknown;
}

std::size_t type_capacity(std::string_view code) {
    const GridType* t = grid_type(code);
    return t ? t->capacity : 0;
}

std::string controller_name(std::uint8_t code) {
    static const char* const kControllers[] = {"none",         "7800 joystick", "lightgun",    "paddle",
                                               "trakball",     "2600 joystick", "2600 driving", "2600 keypad",
                                               "ST mouse",     "Amiga mouse",   "AtariVox/SaveKey", "SNES2Atari"};
    if (code < std::size(kControllers)) return kControllers[code];
    return "unknown (" + std::to_string(code) + ")";
}

std::string_view tv_name(std::uint8_t tv) { return (tv & 1) ? "PAL" : "NTSC"; }

std::string save_name(std::uint8_t save) {
    std::string out;
    if (save & 1) out = "High Score Cartridge";
    if (save & 2) out += (out.empty() ? "" : ", ") + std::string("SaveKey");
    return out.empty() ? "none" : out;
}

std::string size_text(std::size_t bytes) {
    if (bytes == 1) return "1 byte";
    if (bytes < K) return std::to_string(bytes) + " bytes";
    return std::to_string((bytes + K / 2) / K) + "K";
}

std::string_view console_name(Console console) {
    switch (console) {
        case Console::vcs2600: return "2600";
        case Console::atari7800: return "7800";
        default: return "";
    }
}

std::string_view source_name(Source source) {
    switch (source) {
        case Source::file_name: return "file name";
        case Source::header: return "header";
        default: return "content";
    }
}

std::string Contradiction::sentence(std::string_view shown_name) const {
    std::string name(shown_name);
    if (kind == too_big) return name + " holds " + looks_like + ", more than " + chosen + " takes.";
    return name + " looks like " + looks_like + ", not " + chosen + ".";
}

std::optional<Contradiction> contradiction(const Verdict& v, std::string_view type_code) {
    const GridType* chosen = grid_type(type_code);
    if (!chosen) return std::nullopt;
    Contradiction c{Contradiction::other_type, chosen->code, describe(v)};
    if (v.console != Console::unknown && v.console != chosen->console) {
        c.kind = Contradiction::other_console;
        return c;
    }
    if (v.console != Console::unknown && v.type.empty()) {
        c.kind = Contradiction::no_type;
        return c;
    }
    if (!v.type.empty() && v.type != chosen->code) return c;
    if (v.data_size > chosen->capacity) {
        c.kind = Contradiction::too_big;
        c.looks_like = thousands(v.data_size) + " bytes";
        return c;
    }
    return std::nullopt;
}

std::optional<std::string> send_concern(const Verdict& v, std::string_view shown_name) {
    if (v.console == Console::unknown || !v.type.empty()) return std::nullopt;
    return std::string(shown_name) + " looks like " + describe(v) + ", which no type of the Cart field stands for.";
}

std::vector<std::string> dump_remarks(const Verdict&, std::span<const std::uint8_t>, std::string_view) { return {}; }

}  // namespace rom
