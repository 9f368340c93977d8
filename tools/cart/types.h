// The cartridge types of the development system, as Tolvane's own table has
// them: the code a dump names after -t, the label, and the size a dump of
// that type writes (0 for TEST, which takes the size of what was sent).
#pragma once

#include <cstddef>
#include <string_view>

#include "rom/cart_types.h"

namespace cart {

using CartType = rom::CartType;

// The nineteen codes of the type grid; null for any other text.
const CartType* find_type(std::string_view code);
// The largest cartridge, the most any type dumps: a send of more is refused.
std::size_t largest_cartridge();
inline const std::size_t kLargestCartridge = largest_cartridge();

}  // namespace cart
