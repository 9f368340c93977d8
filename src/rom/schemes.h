// The bank schemes: one row each of its name, its maker's words, the sizes
// it comes in, how the Cart field's types take it, its name for the
// emulator's -bs option and the file extensions that name it. The detector,
// the cartridge types, the send's question and the emulator's arguments all
// read a scheme's facts here and nowhere else. Plain data, no PC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace rom {

enum class Console { unknown, vcs2600, atari7800 };

// Every scheme, in the table's order. A name that starts with a digit keeps
// its digits behind an underscore.
enum class Scheme : std::uint8_t {
    none,
    // The 2600's, as the emulator's -bs option names them.
    _0840, _0FA0, _2IN1, _4IN1, _8IN1, _16IN1, _32IN1, _64IN1, _128IN1, _2K, _3E, _3EX, _3E_plus, _3F, _4A50, _4K,
    _4KSC, AR, BF, BFSC, BUS, CDF, CM, CTY, CV, DF, DFSC, DPC, DPC_plus, E0, E7, EF, EFSC, ELF, F0, F4, F4SC, F6,
    F6SC, F8, F8SC, FA, FA2, FC, FE, MDM, MVC, SB, TVBOY, UA, UASW, WD, WDSW, X07,
    // The 7800's, as the A78 header's mappers name them.
    linear, supergame, activision, absolute, souper,
};

// Sizes from `least` to `most` bytes, `step` apart; a step of 0 doubles
// from `least` (32K, 64K, ... 512K). An unused span has `least` 0.
struct SizeSpan {
    std::size_t least = 0, most = 0, step = 1;
};
using Sizes = std::array<SizeSpan, 3>;

// How the Cart field's types that stand for a scheme take its images.
enum class Takes {
    any_size,   // the type takes every image of the scheme; one too large for it is worth a word
    up_to,      // an image goes at the top of memory: the first type that holds it takes it
    own_size,   // each type takes the images of its own dump size alone
};

struct SchemeRow {
    Scheme scheme;
    const char* name;   // as every line and the JSON name it: "F8SC", "supergame"
    const char* words;  // the maker or the board, for one line: "Atari with RAM"
    Console console;
    Sizes sizes;
    Takes takes;
    std::array<const char*, 3> extensions;  // upper case, without the dot; unused places null
};

namespace scheme_table {

constexpr std::size_t K = 1024;
// Movie cartridges stream from the file and run to gigabytes.
constexpr std::size_t kUnbounded = ~std::size_t{0};

constexpr Sizes exactly(std::size_t a, std::size_t b = 0, std::size_t c = 0) {
    return {SizeSpan{a, a, 1}, SizeSpan{b, b, 1}, SizeSpan{c, c, 1}};
}
constexpr Sizes from_to(std::size_t least, std::size_t most, std::size_t step = 1) {
    return {SizeSpan{least, most, step}, SizeSpan{}, SizeSpan{}};
}
constexpr Sizes doubling(std::size_t least, std::size_t most) { return from_to(least, most, 0); }

// A 2600 scheme: the emulator's -bs takes it by its own name, as does an extension.
constexpr SchemeRow vcs(Scheme s, const char* name, const char* words, Sizes sizes,
                        std::array<const char*, 3> extensions = {}) {
    if (extensions[0] == nullptr) extensions[0] = name;
    return {s, name, words, Console::vcs2600, sizes, Takes::any_size, extensions};
}
constexpr SchemeRow a7800(Scheme s, const char* name, const char* words, Sizes sizes, Takes takes) {
    return {s, name, words, Console::atari7800, sizes, takes, {}};
}

// One row per scheme, in the enum's order.
inline constexpr SchemeRow kRows[] = {
    {Scheme::none, "", "", Console::unknown, {}, Takes::any_size, {}},
    vcs(Scheme::_0840, "0840", "EconoBanking", exactly(8 * K)),
    vcs(Scheme::_0FA0, "0FA0", "Fotomania", exactly(8 * K)),
    vcs(Scheme::_2IN1, "2IN1", "multicart", doubling(4 * K, 128 * K)),
    vcs(Scheme::_4IN1, "4IN1", "multicart", doubling(8 * K, 256 * K)),
    vcs(Scheme::_8IN1, "8IN1", "multicart", doubling(16 * K, 512 * K)),
    vcs(Scheme::_16IN1, "16IN1", "multicart", doubling(32 * K, 512 * K)),
    vcs(Scheme::_32IN1, "32IN1", "multicart", doubling(64 * K, 512 * K)),
    vcs(Scheme::_64IN1, "64IN1", "multicart", doubling(128 * K, 512 * K)),
    vcs(Scheme::_128IN1, "128IN1", "multicart", doubling(256 * K, 512 * K)),
    vcs(Scheme::_2K, "2K", "Atari", from_to(1, 2 * K)),
    vcs(Scheme::_3E, "3E", "Tigervision with RAM", from_to(2 * K, 512 * K, 2 * K)),
    vcs(Scheme::_3EX, "3EX", "Tigervision with 256K RAM", from_to(2 * K, 512 * K, 2 * K)),
    vcs(Scheme::_3E_plus, "3E+", "3E+ with RAM", from_to(1 * K, 64 * K, 1 * K), {"3E+", "3EP"}),
    vcs(Scheme::_3F, "3F", "Tigervision", from_to(2 * K, 512 * K, 2 * K)),
    vcs(Scheme::_4A50, "4A50", "4A50 with RAM", doubling(64 * K, 128 * K)),
    vcs(Scheme::_4K, "4K", "Atari", from_to(1, 4 * K)),
    vcs(Scheme::_4KSC, "4KSC", "CPUWIZ 4K with RAM", exactly(4 * K)),
    // Supercharger loads of 8,448 bytes each, or a 6K image of one load.
    vcs(Scheme::AR, "AR", "Supercharger", {SizeSpan{6 * K, 6 * K, 1}, SizeSpan{8448, 62 * 8448, 8448}, SizeSpan{}}),
    vcs(Scheme::BF, "BF", "CPUWIZ 256K", exactly(256 * K)),
    vcs(Scheme::BFSC, "BFSC", "CPUWIZ 256K with RAM", exactly(256 * K)),
    vcs(Scheme::BUS, "BUS", "BUS, ARM", exactly(32 * K)),
    vcs(Scheme::CDF, "CDF", "CDF, ARM", doubling(32 * K, 512 * K)),
    vcs(Scheme::CM, "CM", "CompuMate", exactly(16 * K)),
    vcs(Scheme::CTY, "CTY", "Chetiry", exactly(32 * K, 60 * K)),
    vcs(Scheme::CV, "CV", "CommaVid", from_to(2 * K, 4 * K, 2 * K)),
    vcs(Scheme::DF, "DF", "CPUWIZ 128K", exactly(128 * K)),
    vcs(Scheme::DFSC, "DFSC", "CPUWIZ 128K with RAM", exactly(128 * K)),
    // 8K of program, 2K of display data, and up to 256 bytes more in some images.
    vcs(Scheme::DPC, "DPC", "Pitfall II", from_to(10 * K, 10 * K + 256), {"DPC", "P2"}),
    vcs(Scheme::DPC_plus, "DPC+", "DPC+, ARM", exactly(29 * K, 32 * K), {"DPC+", "DPCP"}),
    vcs(Scheme::E0, "E0", "Parker Brothers", exactly(8 * K)),
    // M-Network's boards came with 8K, 12K and 16K of ROM.
    vcs(Scheme::E7, "E7", "M-Network", from_to(8 * K, 16 * K, 4 * K)),
    vcs(Scheme::EF, "EF", "Homestar", exactly(64 * K)),
    vcs(Scheme::EFSC, "EFSC", "Homestar with RAM", exactly(64 * K)),
    // A program for the cartridge's ARM, from its 52-byte header on.
    vcs(Scheme::ELF, "ELF", "ARM program", from_to(52, kUnbounded)),
    vcs(Scheme::F0, "F0", "Megaboy", exactly(64 * K)),
    vcs(Scheme::F4, "F4", "Atari", exactly(32 * K)),
    vcs(Scheme::F4SC, "F4SC", "Atari with RAM", exactly(32 * K)),
    vcs(Scheme::F6, "F6", "Atari", exactly(16 * K)),
    vcs(Scheme::F6SC, "F6SC", "Atari with RAM", exactly(16 * K)),
    vcs(Scheme::F8, "F8", "Atari", exactly(8 * K)),
    vcs(Scheme::F8SC, "F8SC", "Atari with RAM", exactly(8 * K)),
    vcs(Scheme::FA, "FA", "CBS", exactly(12 * K)),
    vcs(Scheme::FA2, "FA2", "CBS RAM Plus, ARM", {SizeSpan{24 * K, 28 * K, 4 * K}, SizeSpan{29 * K, 29 * K, 1},
                                                  SizeSpan{32 * K, 32 * K, 1}}),
    vcs(Scheme::FC, "FC", "Amiga", doubling(4 * K, 32 * K)),
    vcs(Scheme::FE, "FE", "Activision", exactly(8 * K)),
    vcs(Scheme::MDM, "MDM", "Menu Driven Megacart", doubling(8 * K, 512 * K)),
    vcs(Scheme::MVC, "MVC", "Movie Cart", from_to(1, kUnbounded)),
    vcs(Scheme::SB, "SB", "SUPERbank", doubling(128 * K, 256 * K)),
    vcs(Scheme::TVBOY, "TVBOY", "TV Boy", exactly(512 * K)),
    vcs(Scheme::UA, "UA", "UA Ltd", exactly(8 * K)),
    vcs(Scheme::UASW, "UASW", "UA, banks swapped", exactly(8 * K)),
    vcs(Scheme::WD, "WD", "Pink Panther", exactly(8 * K)),
    vcs(Scheme::WDSW, "WDSW", "Pink Panther, bad dump", exactly(8 * K + 3)),
    vcs(Scheme::X07, "X07", "AtariAge X07", exactly(64 * K)),
    // Up to 48K in one piece at the top of memory; SuperGame boards switch 16K banks.
    a7800(Scheme::linear, "linear", "linear", from_to(1, 48 * K), Takes::up_to),
    a7800(Scheme::supergame, "supergame", "SuperGame", from_to(64 * K, 1024 * K, 16 * K), Takes::own_size),
    a7800(Scheme::activision, "activision", "Activision", exactly(128 * K), Takes::any_size),
    a7800(Scheme::absolute, "absolute", "Absolute", exactly(64 * K), Takes::any_size),
    a7800(Scheme::souper, "souper", "SOUPER", from_to(64 * K, 1024 * K, 16 * K), Takes::any_size),
};

constexpr bool rows_in_enum_order() {
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (static_cast<std::size_t>(kRows[i].scheme) != i) return false;
    return true;
}
static_assert(rows_in_enum_order(), "a scheme's row stands at its enum's place");

}  // namespace scheme_table

// The row of a scheme; Scheme::none's has empty names.
constexpr const SchemeRow& scheme_row(Scheme s) { return scheme_table::kRows[static_cast<std::size_t>(s)]; }
// Every scheme, Scheme::none's row left out.
std::span<const SchemeRow> schemes();
// The scheme of a name as rows name them ("F8SC", "supergame"), or none.
Scheme scheme_named(std::string_view name);
// The 2600 scheme an upper-case extension names ("FE", "P2" for DPC), or none.
Scheme scheme_of_extension(std::string_view upper_ext);

constexpr bool comes_in(const SizeSpan& span, std::size_t size) {
    if (span.least == 0 || size < span.least || size > span.most) return false;
    if (span.step != 0) return (size - span.least) % span.step == 0;
    for (std::size_t s = span.least; s <= span.most && s != 0; s *= 2)
        if (s == size) return true;
    return false;
}
// Whether images of the scheme come in `size` bytes.
constexpr bool comes_in(Scheme s, std::size_t size) {
    for (const SizeSpan& span : scheme_row(s).sizes)
        if (comes_in(span, size)) return true;
    return false;
}
// The most bytes an image of the scheme takes.
constexpr std::size_t largest_size(Scheme s) {
    std::size_t most = 0;
    for (const SizeSpan& span : scheme_row(s).sizes)
        if (span.least != 0 && span.most > most) most = span.most;
    return most;
}

}  // namespace rom
