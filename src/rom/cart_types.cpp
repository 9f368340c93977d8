#include "rom/cart_types.h"

namespace rom {
namespace {

constexpr std::size_t K = 1024;
constexpr auto vcs = Console::vcs2600;
constexpr auto a7800 = Console::atari7800;
// Pitfall II's display data runs a few bytes past its dump in some images.
constexpr std::size_t kDpcCapacity = largest_size(Scheme::DPC);

constexpr CartType kTypes[] = {
    {"262K", "2K Game", vcs, 2 * K, 2 * K, 0, 0, true, {Scheme::_2K}},
    {"7816", "16K Game", a7800, 16 * K, 16 * K, 1, 0, true, {Scheme::linear}},
    {"264K", "4K Game", vcs, 4 * K, 4 * K, 0, 1, true, {Scheme::_4K}},
    {"7832", "32K Game", a7800, 32 * K, 32 * K, 1, 1, true, {Scheme::linear}},
    {"26P2", "Pitfall II", vcs, 10 * K, kDpcCapacity, 0, 2, true, {Scheme::DPC}},
    {"7848", "48K Game", a7800, 48 * K, 48 * K, 1, 2, true, {Scheme::linear}},
    {"26F8", "F8 Bankswitch Game (Atari Standard 8K)", vcs, 8 * K, 8 * K, 0, 3, true, {Scheme::F8, Scheme::F8SC}},
    {"78AB", "Absolute E. Bankswitch Game", a7800, 64 * K, 64 * K, 1, 3, false, {Scheme::absolute}},
    {"26E0", "E0 Bankswitch Game (Parker Brothers)", vcs, 8 * K, 8 * K, 0, 4, true, {Scheme::E0}},
    {"78AC", "Activision Bankswitch Game", a7800, 128 * K, 128 * K, 1, 4, false, {Scheme::activision}},
    {"26FA", "FA Bankswitch Game (CBS)", vcs, 12 * K, 12 * K, 0, 5, true, {Scheme::FA}},
    {"78S4", "Super Game 64K", a7800, 64 * K, 64 * K, 1, 5, false, {Scheme::supergame}},
    {"26F6", "F6 Bankswitch Game (Atari Standard 16K)", vcs, 16 * K, 16 * K, 0, 6, true, {Scheme::F6, Scheme::F6SC}},
    {"78SG", "Super Game 128K", a7800, 128 * K, 128 * K, 1, 6, true, {Scheme::supergame}},
    {"26E7", "E7 Bankswitch Game (M-Network)", vcs, 16 * K, 16 * K, 0, 7, true, {Scheme::E7}},
    {"78S9", "Super Game 144K", a7800, 144 * K, 144 * K, 1, 7, false, {Scheme::supergame}},
    {"26F4", "F4 Bankswitch Game (Atari Standard 32K)", vcs, 32 * K, 32 * K, 0, 8, true, {Scheme::F4, Scheme::F4SC}},
    {"26F0", "F0 Bankswitch Game (Megaboy)", vcs, 64 * K, 64 * K, 0, 9, true, {Scheme::F0}},
    {"TEST", "Auto Detect (2600/7800)", Console::unknown, 0, 0, 1, 9, true, {}},
};

}  // namespace

std::span<const CartType> cart_types() { return kTypes; }

const CartType* cart_type(std::string_view code) {
    for (const CartType& t : kTypes)
        if (code == t.code) return &t;
    return nullptr;
}

const CartType* cart_type_at(int col, int row) {
    for (const CartType& t : kTypes)
        if (t.col == col && t.row == row) return &t;
    return nullptr;
}

bool stands_for(const CartType& type, Scheme scheme) {
    for (Scheme s : type.schemes)
        if (s != Scheme::none && s == scheme) return true;
    return false;
}

const CartType* cart_type_for_scheme(Scheme scheme, std::size_t size) {
    const Takes takes = scheme_row(scheme).takes;
    for (const CartType& t : kTypes) {
        if (!stands_for(t, scheme)) continue;
        if (takes == Takes::any_size || (takes == Takes::up_to && size <= t.capacity) ||
            (takes == Takes::own_size && size == t.dump_size))
            return &t;
    }
    return nullptr;
}

}  // namespace rom

namespace rom {

std::string grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace rom
