#include "types.h"

namespace cart {

const CartType* find_type(std::string_view code) { return rom::cart_type(code); }

std::size_t largest_cartridge() {
    std::size_t largest = 0;
    for (const CartType& type : rom::cart_types())
        if (type.dump_size > largest) largest = type.dump_size;
    return largest;
}

}  // namespace cart
