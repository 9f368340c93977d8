// Reading the cells of the page being shown, in headless tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime.h"

namespace screen_cells {

inline uint8_t* Cell(int x, int y) {
    platform::Video& v = platform::pc().video;
    return v.page(v.active_page()) + y * 160 + x * 2;
}
inline uint8_t Ch(int x, int y) { return Cell(x, y)[0]; }
inline uint8_t Attr(int x, int y) { return Cell(x, y)[1]; }
inline std::string Text(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(Ch(x + i, y));
    return s;
}

}  // namespace screen_cells
