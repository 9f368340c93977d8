// What the detector's 2600 and 7800 halves share; callers use rom.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "rom/rom.h"

namespace rom::detail {

using Bytes = std::span<const std::uint8_t>;
constexpr std::size_t K = 1024;
constexpr std::size_t kHeaderSize = 128;  // an A78 header, before the cartridge's data

// 147456 as "147,456".
std::string thousands(std::size_t n);

bool has_a78_header(Bytes bytes);
// The verdict of an image with an A78 header, from its fields and its data.
void identify_7800_header(Verdict& v, Bytes bytes);
// Whether an image without a header is a 7800 one, and if so its verdict.
bool identify_7800_headerless(Verdict& v, Bytes bytes);

}  // namespace rom::detail
