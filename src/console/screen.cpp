#include "console/screen.h"

#include <cstring>

#include "platform/bios.h"

BYTE DOS_Ink = 15;
BYTE DOS_Paper = 4;

namespace {

uint8_t* active_cells() {
    return platform::bios::video_memory() + platform::bios::active_page() * platform::kPageBytes;
}

uint8_t colour_attribute() { return static_cast<uint8_t>(DOS_Paper * 16 + DOS_Ink); }

}  // namespace

void DOS_Cls() {
    uint8_t* cells = active_cells();
    for (int i = 0; i < platform::kCols * platform::kRows; ++i) {
        cells[i * 2] = ' ';
        cells[i * 2 + 1] = DOS_Ink;
    }
}

void DOS_Bar(BYTE X1, BYTE Y1, BYTE X2, BYTE Y2, BYTE Ch) {
    uint8_t* cells = active_cells();
    const uint8_t attr = colour_attribute();
    for (int y = Y1; y <= Y2; ++y) {
        for (int x = X1; x <= X2; ++x) {
            cells[y * 160 + x * 2] = Ch;
            cells[y * 160 + x * 2 + 1] = attr;
        }
    }
}

void DOS_Print(std::initializer_list<const char*> strings) {
    for (const char* s : strings) {
        if (s == nullptr) break;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
            if (*p >= 0x20) {
                const platform::CursorPos c = platform::bios::cursor();
                active_cells()[c.row * 160 + c.col * 2 + 1] = colour_attribute();
            }
            platform::bios::teletype(*p);
        }
    }
}

void DOS_Print_Name(std::initializer_list<const char*> strings) {
    for (const char* s : strings) {
        if (s == nullptr) break;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
            const platform::CursorPos c = platform::bios::cursor();
            active_cells()[c.row * 160 + c.col * 2 + 1] = colour_attribute();
            platform::bios::teletype_glyph(*p);
        }
    }
}

void DOS_Print_Wrapped(const char* text, WORD keep) {
    const size_t length = std::strlen(text);
    // A question longer than a row is broken as any text is.
    const size_t kept_from = keep < length && keep <= platform::kCols ? length - keep : length;
    const char* rest = text;
    while (*rest != 0) {
        const size_t room = static_cast<size_t>(platform::kCols - DOS_Get_Curs_X());
        size_t row = std::strlen(rest);
        if (row > room) {
            // The last blank that fits, never one inside the question kept whole.
            row = room;
            while (row > 0 && (rest[row] != ' ' || static_cast<size_t>(rest + row - text) > kept_from)) --row;
            if (row == 0 && room < static_cast<size_t>(platform::kCols)) {
                DOS_Print({"\n\r", nullptr});  // the word starts the next row instead
                continue;
            }
            if (row == 0) row = room;  // one word longer than a row
        }
        char part[platform::kCols + 1];
        std::memcpy(part, rest, row);
        part[row] = 0;
        DOS_Print_Name({part, nullptr});
        if (row < room) DOS_Print({"\n\r", nullptr});
        rest += row;
        while (*rest == ' ') ++rest;
    }
}

void DOS_Set_Char(BYTE X, BYTE Y, BYTE Ch) { active_cells()[Y * 160 + X * 2] = Ch; }

void DOS_Set_Curs(BYTE X, BYTE Y) { platform::bios::set_cursor(X, Y); }

BYTE DOS_Get_Curs_X() { return platform::bios::cursor().col; }

void DOS_Curs_On() { platform::bios::set_cursor_shape(6, 7); }

void DOS_Curs_Off() { platform::bios::set_cursor_shape(0x20, 0); }

void DOS_Blink_On() { platform::bios::set_blink(true); }

void DOS_Blink_Off() { platform::bios::set_blink(false); }

BYTE DOS_Get_Page() { return platform::bios::active_page(); }

void DOS_Copy_Page(BYTE Dest, BYTE Source) {
    uint8_t* memory = platform::bios::video_memory();
    const int d = Dest & 7;
    const int s = Source & 7;
    if (d == s) return;
    std::memcpy(memory + d * platform::kPageBytes, memory + s * platform::kPageBytes, platform::kCellBytes);
}

void Wait_Retrace() { platform::bios::wait_retrace(); }

void Clear_For_Program() {
    DOS_Ink = 15;
    DOS_Paper = 0;
    Wait_Retrace();
    DOS_Cls();
    DOS_Set_Curs(0, 0);
}
