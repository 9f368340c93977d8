// What the terminal is asked to show for the emulated PC's display: the active
// page with the mouse driver's pointer drawn in, the cursor, the colours in the
// terminal's numbering, and where the 80 x 25 screen sits in a terminal window.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace platform::term {

// The terminal's colour number (ANSI order: red before blue) for a PC colour 0-15.
int ansi_colour(int pc_colour);

struct CellLook {
    char32_t glyph = U' ';
    uint8_t ink = 7;    // PC colours
    uint8_t paper = 0;
    bool blink = false;
    bool operator==(const CellLook&) const = default;
};
// A cell as the display shows it: bit 7 blinks in blink mode, else it brightens the paper.
CellLook look(uint8_t ch, uint8_t attr, bool blink_mode);
// The cell as the terminal is asked to draw it. A full block that does not
// blink is a blank with the ink as paper: it looks the same, and a font whose
// block leaves thin seams between cells shows none. Bright ink becomes paper
// only where the terminal has bright papers (16 colours).
CellLook drawn_look(uint8_t ch, uint8_t attr, bool blink_mode, bool bright_papers);

enum class CursorShape { Hidden, Underline, Block };

struct Picture {
    std::array<uint8_t, kCellBytes> cells{};  // character, attribute; the pointer drawn in
    bool blink = true;
    CursorShape cursor = CursorShape::Hidden;
    CursorPos cursor_pos;
    bool operator==(const Picture&) const = default;
};
// The active page as the PC would show it now. The pointer is the driver's
// text pointer, the cell's attribute XOR 77h, drawn here and never in video memory.
// `pointer_known` false leaves the pointer out: until the terminal has reported
// the mouse, its place is the driver's guess, not where the mouse is.
Picture compose(const Machine& pc, bool pointer_known = true);

// The largest window the screen is shown in: the host keeps its picture of
// the whole window, which at these bounds is some 35 MB.
constexpr int kMaxCols = 1000;
constexpr int kMaxRows = 400;

struct Layout {
    bool fits = false;  // false: the window is smaller than 80 x 25, or larger than the bounds
    int left = 0;       // the margin, in cells, left of and above the screen
    int top = 0;
};
Layout layout(int cols, int rows);

// The mouse driver's position for a terminal cell (from 0): cell x 8 after
// taking off the margin, held inside the driver's range.
struct DriverPoint {
    int x = 0;
    int y = 0;
};
DriverPoint driver_point(const Layout& l, int col, int row);

}  // namespace platform::term
