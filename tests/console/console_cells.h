// Console tests: the shared cell readers and a recognisable screen pattern.
#pragma once

#include <cstdint>

#include "support/screen_cells.h"

using screen_cells::Attr;
using screen_cells::Cell;
using screen_cells::Ch;
using screen_cells::Text;

// Fills the active page with a recognisable pattern: every cell different.
inline void Fill_Pattern() {
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            Cell(x, y)[0] = static_cast<uint8_t>('A' + (x + y) % 26);
            Cell(x, y)[1] = static_cast<uint8_t>((x * 7 + y * 3) & 0x7F);
        }
}
