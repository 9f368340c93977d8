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

// A code of the grid that names a cartridge (not Auto Detect), or null.
const GridType* grid_type(std::string_view code) {
    const CartType* t = cart_type(code);
    return t != nullptr && t->console != Console::unknown ? t : nullptr;
}

// The few words the one-line question names a type by.
std::string short_name(const CartType& t) {
    const SchemeRow& first = scheme_row(t.schemes[0]);
    if (t.console == Console::atari7800) return first.words;
    if (t.row <= 2) return t.label;
    return first.name;
}

void set_2600(Verdict& v, Scheme scheme, std::size_t n) {
    v.console = Console::vcs2600;
    v.scheme = scheme_row(scheme).name;
    v.superchip = v.scheme.ends_with("SC");
    // An image too large for the type is still of its scheme.
    if (const CartType* type = cart_type_for_scheme(scheme, n)) v.type = type->code;
    else v.warnings.push_back(describe(v) + ": no type of the Cart field");
}

// A scheme the bytes found, or where nothing told, the size chose.
void place_2600(Verdict& v, const Scheme2600& found, std::size_t n) {
    v.source = found.by_size ? Source::size : Source::content;
    v.size_of_no_scheme = found.size_of_no_scheme;
    set_2600(v, found.scheme, n);
}

// A name that says F8 of a 16K image: the name wins, the size is worth a word.
void check_named_size(Verdict& v, Scheme scheme, std::size_t n) {
    const GridType* type = grid_type(v.type);
    if (type == nullptr || comes_in(scheme, n)) return;
    v.warnings.push_back("the name says " + v.scheme + ", which takes " + size_text(type->capacity) +
                         ", but the image holds " + grouped(n) + " bytes");
}

bool one_value(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes[0]; });
}

std::string hex_byte(std::uint8_t b) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string("$") + kDigits[b >> 4] + kDigits[b & 15];
}

}  // namespace

std::string describe(const Verdict& v) {
    std::string size = size_text(v.data_size);
    if (const GridType* t = grid_type(v.type)) {
        std::string name = short_name(*t);
        // The SuperChip is worth seeing when the type is otherwise plain.
        if (v.superchip) name = v.scheme;
        return v.type + " (" + name + ", " + size + ")";
    }
    if (v.console == Console::vcs2600) {
        const char* words = scheme_row(scheme_named(v.scheme)).words;
        return v.scheme + " (" + (*words ? words : "2600") + ", " + size + ")";
    }
    if (v.console == Console::atari7800) {
        const std::string what = v.scheme.empty() ? std::string("a 7800 image") : v.scheme;
        return what + (v.bankset ? " bankset" : "") + " (7800, " + size + ")";
    }
    return size;
}

Verdict identify(std::string_view file_name, std::span<const std::uint8_t> bytes, const KnownImage* known) {
    Verdict v;
    v.size = v.data_size = bytes.size();
    v.source = Source::file_name;
    v.not_rom = not_rom_by_name(file_name);
    if (!v.not_rom.empty()) return v;
    v.source = Source::content;
    if (has_a78_header(bytes)) {
        if (bytes.size() - kHeaderSize <= kLargest7800) {
            identify_7800_header(v, bytes);
            return v;
        }
        v.not_rom = too_large_reason(bytes.size());
        return v;
    }
    if (known != nullptr) {
        v.title = known->name;
        v.maker = known->maker;
        if (known->scheme != Scheme::none) {
            v.source = Source::database;
            set_2600(v, known->scheme, bytes.size());
            return v;
        }
    }
    const std::string ext = extension_of(file_name);
    v.not_rom = not_rom_by_content(bytes, ext != "A26");
    if (!v.not_rom.empty()) return v;
    if (const Scheme scheme = scheme_of_extension(ext); scheme != Scheme::none) {
        v.source = Source::file_name;
        set_2600(v, scheme, bytes.size());
        check_named_size(v, scheme, bytes.size());
        return v;
    }
    if (ext != "A26" && identify_7800_headerless(v, bytes)) return v;
    place_2600(v, scheme_2600(bytes), bytes.size());
    return v;
}

std::span<const std::uint8_t> cartridge_data(std::span<const std::uint8_t> image) {
    return has_a78_header(image) ? image.subspan(kHeaderSize) : image;
}

Verdict identify_too_large(std::string_view file_name, std::span<const std::uint8_t> head, std::size_t size) {
    Verdict v;
    v.size = v.data_size = size;
    v.source = Source::file_name;
    v.not_rom = not_rom_by_name(file_name);
    if (!v.not_rom.empty()) return v;
    v.source = Source::content;
    head = head.first(std::min(head.size(), kHeadBytes));
    // A movie's first 8K are its game, weighed as the whole image would be.
    if (head.size() == kHeadBytes && size > head.size() && holds_movie_mark(head)) {
        place_2600(v, scheme_2600(head), size);
        return v;
    }
    v.not_rom = too_large_reason(size);
    return v;
}

std::string controller_name(std::uint8_t code) {
    static const char* const kControllers[] = {"none",         "7800 joystick", "lightgun",    "paddle",
                                               "trakball",     "2600 joystick", "2600 driving", "2600 keypad",
                                               "ST mouse",     "Amiga mouse",   "AtariVox/SaveKey", "SNES2Atari",  "Mega7800"};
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
        case Source::size: return "size";
        case Source::database: return "database";
        default: return "content";
    }
}

std::string_view signature_name(Signature signature) {
    switch (signature) {
        case Signature::absent: return "absent";
        case Signature::unverified: return "present, not verified";
        case Signature::fails: return "fails the console's check";
        default: return "";
    }
}

std::string kind_word(const Verdict& v) {
    if (!v.not_rom.empty()) return "no ROM";
    if (!v.type.empty()) return v.type;
    if (v.bankset) return "bankset";
    return v.scheme.empty() ? "unknown" : v.scheme;
}

std::string known_as(const Verdict& v) {
    if (v.title.empty() || v.maker.empty() || v.title.find(v.maker) != std::string::npos) return v.title;
    return v.title + " (" + v.maker + ")";
}

std::string row_text(const Verdict& v) {
    std::string out = size_text(v.size);
    if (!v.not_rom.empty()) return out;
    return out + " " + (v.type.empty() && v.scheme.empty() ? std::string("?") : kind_word(v));
}

std::optional<std::string> send_concern(const Verdict& v, std::string_view shown_name) {
    const std::string name(shown_name);
    if (v.console == Console::unknown) {
        const std::string& why = !v.not_rom.empty() ? v.not_rom : v.warnings.empty() ? std::string() : v.warnings[0];
        return name + " is no ROM image" + (why.empty() ? "" : ": " + why) + ".";
    }
    if (v.bankset && v.type.empty())
        return name + " is a bankset image, which no type of the Cart field takes.";
    if (v.scheme == scheme_row(Scheme::MVC).name)
        return name + " is a movie cartridge of " + size_text(v.size) + ", which no cartridge holds.";
    if (v.type.empty()) return name + " looks like " + describe(v) + ", which no type of the Cart field stands for.";
    if (v.signature == Signature::fails)
        return name + "'s bytes at $FFF8/$FFF9 fail the console's check: a 7800 does not start it.";
    return std::nullopt;
}

std::vector<std::string> dump_remarks(const Verdict& v, std::span<const std::uint8_t> bytes,
                                      std::string_view chosen_code) {
    std::vector<std::string> out;
    if (one_value(bytes)) {
        out.push_back("holds only " + hex_byte(bytes[0]) + ": is a cartridge in the slot?");
        return out;
    }
    const CartType* chosen = grid_type(chosen_code);
    const std::size_t half = bytes.size() / 2;
    if (half > 0 && bytes.size() % 2 == 0) {
        const auto second = bytes.subspan(half);
        const std::string as = chosen ? std::string(chosen->code) : size_text(bytes.size());
        const std::string cartridge = "a " + size_text(half) + " cartridge dumped as " + as + "?";
        if (one_value(second) && second[0] == 0xFF)
            out.push_back("the last " + grouped(half) + " bytes are $FF: " + cartridge);
        else if (std::equal(second.begin(), second.end(), bytes.begin()))
            out.push_back("the last " + grouped(half) + " bytes repeat the first: " + cartridge);
    }
    // A guess by size says nothing against the size that was asked for, and
    // a half said to be empty or repeated has said what the scheme would.
    if (chosen && out.empty() && v.source != Source::size && v.type != chosen->code)
        out.push_back("it looks like " + describe(v) + ", not " + chosen->code);
    return out;
}

}  // namespace rom
