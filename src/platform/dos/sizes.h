// Sizes in DOS's 32-bit fields.
#pragma once

#include <cstdint>

namespace platform::dos {

// A host size in a DOS DWORD: sizes that do not fit show as FFFFFFFFh rather
// than wrapping to a small, wrong number.
constexpr uint32_t dword_saturated(uint64_t value) {
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

}  // namespace platform::dos
