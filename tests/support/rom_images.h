// ROM images built from the detector's rules, so that no suite ships a
// cartridge dump: a filler no rule reacts to, and the few bytes that make an
// image what it is planted into it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace rom_images {

using Image = std::vector<std::uint8_t>;
constexpr std::size_t K = 1024;

// Bytes that start or make up a signature of any scheme, or the SuperChip's
// and the 7800's marks. The filler never holds them.
inline bool Reacts(std::uint8_t b) {
    static const std::uint8_t kSignatureBytes[] = {0x85, 0x8D, 0xAD, 0x0C, 0xE0, 0x1F, 0x5F, 0xE9, 0xFF, 0xED,
                                                   0xF3, 0xBF, 0x3E, 0x3F, 0xE4, 0xE5, 0xE6, 0xE2, 0xE7};
    return std::find(std::begin(kSignatureBytes), std::end(kSignatureBytes), b) != std::end(kSignatureBytes);
}

// Pseudo-random filler: no signature byte, no two halves or 128-byte runs
// alike, and $FFF8/$FFF9 at the end fail the 7800's check (both 00).
inline Image Filler(std::size_t size, std::uint32_t seed = 0x2600) {
    Image image(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t b;
        do {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<std::uint8_t>(x >> 8);
        } while (Reacts(b));
        image[i] = b;
    }
    if (size >= 8) image[size - 8] = image[size - 7] = 0x00;
    return image;
}

inline Image& Plant(Image& image, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    return image;
}

// What a dump of a cartridge with SuperChip RAM shows: in every 4K bank the
// first 128 bytes again in the next 128.
inline Image& WithSuperChip(Image& image) {
    for (std::size_t bank = 0; bank + 4 * K <= image.size(); bank += 4 * K)
        std::memcpy(&image[bank + 128], &image[bank], 128);
    return image;
}

inline Image& WithEqualHalves(Image& image) {
    const std::size_t half = image.size() / 2;
    if (half >= 8) image[half - 8] = image[half - 7] = 0;  // the copy ends the image
    std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(half),
              image.begin() + static_cast<std::ptrdiff_t>(half));
    return image;
}

// $FFF8/$FFF9 of the last bank as a 7800 cartridge has them.
inline Image& Signed7800(Image& image, std::uint8_t fff8 = 0xFF, std::uint8_t fff9 = 0xF7) {
    image[image.size() - 8] = fff8;
    image[image.size() - 7] = fff9;
    return image;
}

struct A78Fields {
    int version = 3;
    std::string title = "Star Drift";
    std::uint32_t rom_size = 0;   // 0: the data's own size
    std::uint16_t cart_type = 0;  // bytes 53-54
    std::uint8_t controllers[2] = {1, 1};
    std::uint8_t tv = 0;
    std::uint8_t save = 0;
    std::uint8_t irq = 0;        // byte 62
    std::uint8_t expansion = 0;  // byte 63
    std::uint8_t mapper = 0;
    std::uint8_t mapper_options = 0;
    std::uint16_t audio = 0;
    std::uint16_t interrupt = 0;  // bytes 68-69
};

// The 128-byte A78 header, then the data.
inline Image WithA78Header(const Image& data, const A78Fields& f) {
    Image image(128 + data.size(), 0);
    image[0] = static_cast<std::uint8_t>(f.version);
    std::memcpy(&image[1], "ATARI7800", 9);
    std::memcpy(&image[17], f.title.data(), std::min<std::size_t>(f.title.size(), 32));
    std::uint32_t size = f.rom_size ? f.rom_size : static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) image[49 + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    image[53] = static_cast<std::uint8_t>(f.cart_type >> 8);
    image[54] = static_cast<std::uint8_t>(f.cart_type);
    image[55] = f.controllers[0];
    image[56] = f.controllers[1];
    image[57] = f.tv;
    image[58] = f.save;
    image[62] = f.irq;
    image[63] = f.expansion;
    image[64] = f.mapper;
    image[65] = f.mapper_options;
    image[66] = static_cast<std::uint8_t>(f.audio >> 8);
    image[67] = static_cast<std::uint8_t>(f.audio);
    image[68] = static_cast<std::uint8_t>(f.interrupt >> 8);
    image[69] = static_cast<std::uint8_t>(f.interrupt);
    std::memcpy(&image[100], "ACTUAL CART DATA STARTS HERE", 28);
    std::copy(data.begin(), data.end(), image.begin() + 128);
    return image;
}

}  // namespace rom_images
