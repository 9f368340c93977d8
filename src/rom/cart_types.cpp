#include "rom/cart_types.h"

namespace rom {
namespace {

constexpr std::size_t K = 1024;
// Pitfall II: 8K of program and 2K of display data, with up to 256 bytes more in some images.
constexpr std::size_t kDpcCapacity = 10496;

constexpr CartType kTypes[] = {
    {"262K", "2K Game", Console::vcs2600, 2 * K, 2 * K, 0, 0, true, {"2K"}},
    {"7816", "16K Game", Console::atari7800, 16 * K, 16 * K, 1, 0, true, {"linear"}},
    {"264K", "4K Game", Console::vcs2600, 4 * K, 4 * K, 0, 1, true, {"4K"}},
    {"7832", "32K Game", Console::atari7800, 32 * K, 32 * K, 1, 1, true, {"linear"}},
    {"26P2", "Pitfall II", Console::vcs2600, 10 * K, kDpcCapacity, 0, 2, true, {"DPC"}},
    {"7848", "48K Game", Console::atari7800, 48 * K, 48 * K, 1, 2, true, {"linear"}},
    {"26F8", "F8 Bankswitch Game (Atari Standard 8K)", Console::vcs2600, 8 * K, 8 * K, 0, 3, true, {"F8", "F8SC"}},
    {"78AB", "Absolute E. Bankswitch Game", Console::atari7800, 64 * K, 64 * K, 1, 3, false, {"absolute"}},
    {"26E0", "E0 Bankswitch Game (Parker Brothers)", Console::vcs2600, 8 * K, 8 * K, 0, 4, true, {"E0"}},
    {"78AC", "Activision Bankswitch Game", Console::atari7800, 128 * K, 128 * K, 1, 4, false, {"activision"}},
    {"26FA", "FA Bankswitch Game (CBS)", Console::vcs2600, 12 * K, 12 * K, 0, 5, true, {"FA"}},
    {"78S4", "Super Game 64K", Console::atari7800, 64 * K, 64 * K, 1, 5, false, {"supergame"}},
    {"26F6", "F6 Bankswitch Game (Atari Standard 16K)", Console::vcs2600, 16 * K, 16 * K, 0, 6, true, {"F6", "F6SC"}},
    {"78SG", "Super Game 128K", Console::atari7800, 128 * K, 128 * K, 1, 6, true, {"supergame"}},
    {"26E7", "E7 Bankswitch Game (M-Network)", Console::vcs2600, 16 * K, 16 * K, 0, 7, true, {"E7"}},
    {"78S9", "Super Game 144K", Console::atari7800, 144 * K, 144 * K, 1, 7, false, {"supergame"}},
    {"26F4", "F4 Bankswitch Game (Atari Standard 32K)", Console::vcs2600, 32 * K, 32 * K, 0, 8, true, {"F4", "F4SC"}},
    {"26F0", "F0 Bankswitch Game (Megaboy)", Console::vcs2600, 64 * K, 64 * K, 0, 9, true, {"F0"}},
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

const CartType* cart_type_for_scheme(Console console, std::string_view scheme, std::size_t size) {
    for (const CartType& t : kTypes) {
        if (t.console != console || size > t.capacity) continue;
        for (const char* s : t.schemes)
            if (s != nullptr && scheme == s) return &t;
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
