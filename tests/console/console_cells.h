// Reading cells of the active page in console tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

inline uint8_t* Cell(int x, int y) {
    platform::Video& v = platform::pc().video;
    return v.page(v.active_page()) + y * 160 + x * 2;
}
inline uint8_t Ch_At(int x, int y) { return Cell(x, y)[0]; }
inline uint8_t Attr_At(int x, int y) { return Cell(x, y)[1]; }
inline std::string Text_At(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(Ch_At(x + i, y));
    return s;
}
// Fills the active page with a recognisable pattern: every cell different.
inline void Fill_Pattern() {
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            Cell(x, y)[0] = static_cast<uint8_t>('A' + (x + y) % 26);
            Cell(x, y)[1] = static_cast<uint8_t>((x * 7 + y * 3) & 0x7F);
        }
}
