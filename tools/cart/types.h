// The cartridge types of the development system: the code a dump names after
// -t, the label Tolvane shows for it, and the size of a dump of that type.
#pragma once

#include <cstddef>
#include <string_view>

namespace cart {

struct CartType {
    std::string_view code;
    std::string_view label;
    size_t size;  // bytes a dump writes; 0 for TEST, which takes the size of what was sent
};

// The nineteen codes of the type grid, 2600 types first.
const CartType* find_type(std::string_view code);
// The largest cartridge: a send of more is refused.
constexpr size_t kLargestCartridge = 144 * 1024;

}  // namespace cart
