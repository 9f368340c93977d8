#include "console/window.h"

#include <cstring>

#include "platform/bios.h"

namespace {

uint8_t* cell(int x, int y) {
    return platform::bios::video_memory() + platform::bios::active_page() * platform::kPageBytes + y * 160 + x * 2;
}

void put(int x, int y, uint8_t ch, uint8_t attr) {
    uint8_t* c = cell(x, y);
    c[0] = ch;
    c[1] = attr;
}

// Dark grey on black, keeping the blink bit; the character stays readable.
void shade(int x, int y) {
    uint8_t* c = cell(x, y);
    c[1] = static_cast<uint8_t>((c[1] & 0x80) | 0x08);
}

}  // namespace

void DOS_Window(BYTE X1, BYTE Y1, BYTE X2, BYTE Y2, BYTE Ink, BYTE Paper, BYTE Shadow) {
    const uint8_t a = static_cast<uint8_t>(Paper * 16 + Ink);
    put(X1, Y1, 0xC9, a);
    for (int x = X1 + 1; x < X2; ++x) put(x, Y1, 0xCD, a);
    put(X2, Y1, 0xBB, a);
    for (int y = Y1 + 1; y < Y2; ++y) {
        put(X1, y, 0xBA, a);
        for (int x = X1 + 1; x < X2; ++x) put(x, y, ' ', a);
        put(X2, y, 0xBA, a);
    }
    put(X1, Y2, 0xC8, a);
    for (int x = X1 + 1; x < X2; ++x) put(x, Y2, 0xCD, a);
    put(X2, Y2, 0xBC, a);
    if (Shadow == 0) return;
    if (Y2 <= 23) {
        for (int x = X1 + 2; x <= X2; ++x) shade(x, Y2 + 1);
    }
    if (X2 <= 78) {
        const int last_row = Y2 >= 24 ? Y2 : Y2 + 1;
        for (int y = Y1 + 1; y <= last_row; ++y) {
            shade(X2 + 1, y);
            if (X2 <= 77) shade(X2 + 2, y);
        }
    }
}

void DOS_Draw_Button_Shape(const char* Text, BYTE X, BYTE Y, BYTE Ink, BYTE Paper, BYTE Select, BYTE Flag,
                           BYTE Hotkey_Pos, BYTE Hotkey_Ink, BYTE Activity, BYTE Sleep_Ink, BYTE Sleep_Paper,
                           BYTE Select_Ink) {
    if (Activity == 0) return;
    const int n = static_cast<int>(std::strlen(Text));
    const uint8_t b = Activity == 1 ? static_cast<uint8_t>(Paper * 16 + Ink)
                                    : static_cast<uint8_t>(Sleep_Paper * 16 + Sleep_Ink);
    for (int i = 0; i < n; ++i) put(X + i, Y, static_cast<uint8_t>(Text[i]), b);
    for (int x = X + 1; x <= X + n; ++x) {
        uint8_t* c = cell(x, Y + 1);
        c[0] = 0xDF;
        c[1] &= 0xF0;
    }
    {
        uint8_t* c = cell(X + n, Y);
        c[0] = 0xDC;
        c[1] &= 0xF0;
    }
    if (Select != 0) {
        const uint8_t m = static_cast<uint8_t>((b & 0xF0) | (Activity == 1 ? Select_Ink : Sleep_Ink));
        put(X, Y, 0x10, m);
        put(X + n - 1, Y, 0x11, m);
    }
    if (Flag == 1) cell(X + 3, Y)[0] = 0x07;
    if (Hotkey_Pos != 0xFF && Activity == 1) {
        uint8_t* c = cell(X + Hotkey_Pos, Y);
        c[1] = static_cast<uint8_t>((c[1] & 0xF0) | Hotkey_Ink);
    }
}
