#include "platform/terminal/picture.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform::term {

int ansi_colour(int pc_colour) {
    static const uint8_t kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    return kAnsi[pc_colour & 15];
}

CellLook look(uint8_t ch, uint8_t attr, bool blink_mode) {
    CellLook l;
    l.glyph = cp437::to_unicode(ch);
    l.ink = attr & 0x0F;
    if (blink_mode) {
        l.paper = (attr >> 4) & 0x07;
        l.blink = (attr & 0x80) != 0;
    } else {
        l.paper = attr >> 4;
    }
    return l;
}

CellLook drawn_look(uint8_t ch, uint8_t attr, bool blink_mode, bool bright_papers) {
    CellLook l = look(ch, attr, blink_mode);
    constexpr uint8_t kFullBlock = 0xDB;
    if (ch == kFullBlock && !l.blink && (l.ink < 8 || bright_papers)) {
        l.glyph = U' ';
        l.paper = l.ink;
    }
    return l;
}

Picture compose(const Machine& pc, bool pointer_known) {
    Picture p;
    const Video& v = pc.video;
    const uint8_t page = v.active_page();
    std::copy_n(v.page(page), kCellBytes, p.cells.begin());
    if (pc.mouse.visible() && pointer_known) {
        const int col = pc.mouse.x() / 8;
        const int row = pc.mouse.y() / 8;
        p.cells[(row * kCols + col) * 2 + 1] ^= 0x77;
    }
    p.blink = v.blink();
    const CursorPos c = v.cursor(page);
    if (v.cursor_visible() && c.col < kCols && c.row < kRows) {
        // Scan lines start at 0 at the top of the 8-line cell: a shape that
        // starts in the upper half reads as a block, the rest as an underline.
        p.cursor = (v.cursor_start() & 0x1F) <= 3 ? CursorShape::Block : CursorShape::Underline;
        p.cursor_pos = c;
    }
    return p;
}

Layout layout(int cols, int rows) {
    Layout l;
    l.fits = cols >= kCols && rows >= kRows && cols <= kMaxCols && rows <= kMaxRows;
    if (l.fits) {
        l.left = (cols - kCols) / 2;
        l.top = (rows - kRows) / 2;
    }
    return l;
}

DriverPoint driver_point(const Layout& l, int col, int row) {
    return {std::clamp((col - l.left) * 8, 0, Mouse::kMaxX), std::clamp((row - l.top) * 8, 0, Mouse::kMaxY)};
}

}  // namespace platform::term
