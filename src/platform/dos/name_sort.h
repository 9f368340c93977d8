// Host names in byte order, whatever prefixes they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::dos::detail {

// Names in a few blocks, each read on a thread of its own and kept as read:
// one 32-bit offset finds a name, its block in the top two bits. A name is
// never copied from the block it was read into.
class NameBlocks {
public:
    static constexpr unsigned kMostBlocks = 4;
    static constexpr uint32_t kBlockBytes = uint32_t{1} << 30;

    const char* at(uint32_t offset) const { return blocks_[offset >> 30].data() + (offset & (kBlockBytes - 1)); }
    // The offset a name at `within` of block `block` is found by.
    static uint32_t offset(unsigned block, size_t within) { return block << 30 | static_cast<uint32_t>(within); }
    std::string& block(unsigned b) { return blocks_[b]; }
    // What the names hold; room reserved past them was never written, and
    // is address space rather than memory.
    size_t bytes() const {
        size_t total = 0;
        for (const std::string& b : blocks_) total += b.size();
        return total;
    }

private:
    std::string blocks_[kMostBlocks];
};

// One name to sort: where it starts among NUL-ended names, its length, and a
// byte that is the caller's own, which travels with it.
struct NameToSort {
    uint64_t key = 0;  // the sort's own: eight bytes of the name from the depth in hand
    uint32_t offset = 0;
    uint8_t length = 0;
    uint8_t tag = 0;
};
static_assert(sizeof(NameToSort) == 16, "a big folder sorts a quarter of a million of them");

// Sorts the names into ascending order of their bytes taken as unsigned, a
// name before every longer name it begins (the order of std::string's
// compare); equal names end up side by side, in no given order. The names
// hold no NUL before their ends. The items are sorted where they are.
void sort_names(const NameBlocks& names, std::vector<NameToSort>& items);

}  // namespace platform::dos::detail
