// The cartridge types: the one table that the Cart grid, the settings file's
// order, the Dev OS locks, the dump sizes, the detector, the command line's
// `types` and the virtual cartridge all read. Plain data, no PC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rom/schemes.h"

namespace rom {

struct CartType {
    const char* code;   // the four characters of the tail's -t piece: "26F8"
    const char* label;  // as the grid shows it
    Console console;    // unknown for Auto Detect
    // What a dump of the type holds; 0 for Auto Detect, whose dump is the
    // size that was sent.
    std::size_t dump_size;
    // The most bytes an image of the type takes (Pitfall II's display data
    // may carry a few bytes more than its dump).
    std::size_t capacity;
    std::uint8_t col, row;  // its place on the grid: column 0 VCS 2600, 1 ATARI 7800
    bool devos;             // can be chosen while Dev OS is on
    // The schemes the type stands for; unused places are Scheme::none.
    std::array<Scheme, 3> schemes;
};

// Every type, in the grid's order row by row, the VCS 2600 entry first; the
// empty slot (1, 8) has no row.
std::span<const CartType> cart_types();
// The type of a code, or null (the blank slot and unknown texts included).
const CartType* cart_type(std::string_view code);
// The type at a place of the grid, or null for the empty slot and places off it.
const CartType* cart_type_at(int col, int row);
// The type that stands for `scheme` and takes an image of `size` bytes, as
// the scheme's row says its types take them, or null.
const CartType* cart_type_for_scheme(Scheme scheme, std::size_t size);
// Whether the type stands for the scheme.
bool stands_for(const CartType& type, Scheme scheme);

}  // namespace rom

namespace rom {

// The most bytes an image of any scheme takes, without an A78 header: the
// 7800's largest boards run to 1024K (3E, 3F and CDF of the 2600 to 512K).
// A file larger than this and a header is no ROM image, and is never read.
constexpr std::size_t kLargestImage = 1024 * 1024;
constexpr std::size_t kA78HeaderBytes = 128;

// 147456 as "147,456": sizes as every line of the system shows them.
std::string grouped(std::uint64_t n);

}  // namespace rom
