// Host names in byte order, whatever prefixes they share.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::dos::detail {

// One name to sort: where it starts in a block of NUL-ended names, its
// length, and what it stands for in the caller's own records.
struct NameToSort {
    uint64_t key = 0;  // the sort's own: eight bytes of the name from the depth in hand
    uint32_t offset = 0;
    uint32_t record = 0;
    uint8_t length = 0;
};

// Sorts the names into ascending order of their bytes taken as unsigned, a
// name before every longer name it begins (the order of std::string's
// compare); equal names end up side by side, in no given order. The names
// hold no NUL before their ends.
void sort_names(const char* names, std::vector<NameToSort>& items);

}  // namespace platform::dos::detail
