#include "types.h"

#include <array>

namespace cart {

namespace {

constexpr size_t K = 1024;

// Pitfall II carries its 2 KB of display data beside its 8 KB program.
constexpr std::array<CartType, 19> kTypes{{
    {"262K", "2K Game", 2 * K},
    {"264K", "4K Game", 4 * K},
    {"26P2", "Pitfall II", 10 * K},
    {"26F8", "F8 Bankswitch Game (Atari Standard 8K)", 8 * K},
    {"26E0", "E0 Bankswitch Game (Parker Brothers)", 8 * K},
    {"26FA", "FA Bankswitch Game (CBS)", 12 * K},
    {"26F6", "F6 Bankswitch Game (Atari Standard 16K)", 16 * K},
    {"26E7", "E7 Bankswitch Game (M-Network)", 16 * K},
    {"26F4", "F4 Bankswitch Game (Atari Standard 32K)", 32 * K},
    {"26F0", "F0 Bankswitch Game (Megaboy)", 64 * K},
    {"7816", "16K Game", 16 * K},
    {"7832", "32K Game", 32 * K},
    {"7848", "48K Game", 48 * K},
    {"78AB", "Absolute E. Bankswitch Game", 64 * K},
    {"78AC", "Activision Bankswitch Game", 128 * K},
    {"78S4", "Super Game 64K", 64 * K},
    {"78SG", "Super Game 128K", 128 * K},
    {"78S9", "Super Game 144K", 144 * K},
    {"TEST", "Auto Detect (2600/7800)", 0},
}};

}  // namespace

const CartType* find_type(std::string_view code) {
    for (const CartType& type : kTypes) {
        if (type.code == code) return &type;
    }
    return nullptr;
}

}  // namespace cart
