// A small program on the console toolkit in the real terminal: a palette, the
// PC's glyphs, a window with a shadow and a button, and what the keyboard and
// mouse deliver. The end-to-end tests and the measuring tool drive it.
//
// Screen (80 x 25, on blue):
//   row 0      title, black on light grey
//   row 2      "Ink:" then 0-F at columns 6-21, each in its ink on black
//   row 3      "Paper:" then 0-7 at columns 8-15, white on each paper
//   row 4      "Blink" at column 2, yellow on black with bit 7 set
//   rows 6-12  window at columns 30-60, white on red, with shadow; glyphs inside
//   row 10     button " OK " at column 40
//   row 18     "Key:    ch 00h scan 00h"     (ch in hex at column 11, scan at column 20)
//   row 19     "Mouse:  col 00 row 00 buttons 0"
//   row 20     "Click:  col -- row --"       (the last left click, on its release)
//   row 21     "Toggle: ......"              (columns 8-13; space flips it to ######)
//   row 24     help line
// Tab shows or hides the text cursor at column 8, row 21; F2 switches
// attribute bit 7 between blinking and bright paper.
// F10 ends the program with status 0; so does a request to end (SIGTERM).
#include <cstdio>
#include <cstring>
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/runtime.h"
#include "platform/terminal/terminal_host.h"

namespace {

void Demo_Text(BYTE X, BYTE Y, BYTE Ink, BYTE Paper, const char* Text) {
    DOS_Ink = Ink;
    DOS_Paper = Paper;
    DOS_Set_Curs(X, Y);
    DOS_Print({Text, nullptr});
}

void Demo_Hex(char* Out, BYTE Value) { std::snprintf(Out, 3, "%02X", Value); }

void Demo_Draw() {
    DOS_Ink = 15;
    DOS_Paper = 1;
    DOS_Bar(0, 0, 79, 24, ' ');
    DOS_Paper = 7;
    DOS_Ink = 0;
    DOS_Bar(0, 0, 79, 0, ' ');
    Demo_Text(2, 0, 0, 7, "Tolvane console demo");

    Demo_Text(0, 2, 15, 1, "Ink:");
    for (int i = 0; i < 16; ++i) {
        char digit[2] = {"0123456789ABCDEF"[i], 0};
        Demo_Text(static_cast<BYTE>(6 + i), 2, static_cast<BYTE>(i), 0, digit);
    }
    Demo_Text(0, 3, 15, 1, "Paper:");
    for (int i = 0; i < 8; ++i) {
        char digit[2] = {static_cast<char>('0' + i), 0};
        Demo_Text(static_cast<BYTE>(8 + i), 3, 15, static_cast<BYTE>(i), digit);
    }
    Demo_Text(2, 4, 14, 8, "Blink");  // paper 8 sets bit 7

    DOS_Window(30, 6, 60, 12, 15, 4, 1);
    // Box lines, arrows, bullet, section sign, shades and half blocks, by their PC codes.
    const char glyphs[] = {'\xCD', '\xBA', '\xC9', '\xBB', ' ', '\x10', '\x11', '\x1E', '\x1F', ' ', ' ',
                           '\x15', ' ', '\xB0', '\xB1', '\xB2', '\xDB', '\xDC', '\xDF', ' ', '\x82', 0};
    Demo_Text(32, 8, 14, 4, glyphs);
    DOS_Set_Char(41, 8, 0x07);  // the bullet: printed, 07h would ring the bell
    DOS_Draw_Button_Shape(" OK ", 40, 10, 15, 2, 0, 2, 1, 14, 1, 1, 1, 1);

    Demo_Text(0, 18, 15, 1, "Key:    ch 00h scan 00h");
    Demo_Text(0, 19, 15, 1, "Mouse:  col 00 row 00 buttons 0");
    Demo_Text(0, 20, 15, 1, "Click:  col -- row --");
    Demo_Text(0, 21, 15, 1, "Toggle: ......");
    Demo_Text(0, 24, 15, 1, "F10 quits; space flips the toggle; Tab: cursor; F2: blink");
}

void Demo_Show_Key() {
    char hex[3];
    Demo_Hex(hex, Key);
    Demo_Text(11, 18, 15, 1, hex);
    Demo_Hex(hex, RawKey);
    Demo_Text(20, 18, 15, 1, hex);
}

void Demo_Show_Mouse() {
    char text[40];
    std::snprintf(text, sizeof text, "col %02u row %02u buttons %u", MX % 100u, MY % 100u, MB & 7u);
    Demo_Text(8, 19, 15, 1, text);
}

// The demo's state between passes of its loop.
struct Demo_State {
    bool toggled = false;
    bool cursor_shown = false;
    bool blinking = true;
    WORD last_mx = 0xFFFF, last_my = 0xFFFF;
    BYTE last_mb = 0xFF;
    bool left_released = false;
};

// A key: Tab shows or hides the cursor, F2 switches blinking, Space toggles a
// field; the key is shown. False for F10, which ends the demo.
bool Demo_Key(Demo_State& d) {
    if (Key == 0 && RawKey == 0x44) return false;
    if (Key == 0x09) {
        d.cursor_shown = !d.cursor_shown;
        if (d.cursor_shown) DOS_Curs_On();
        else DOS_Curs_Off();
    }
    if (Key == 0 && RawKey == 0x3C) {
        d.blinking = !d.blinking;
        if (d.blinking) DOS_Blink_On();
        else DOS_Blink_Off();
    }
    DOS_Mouse_Off();
    Demo_Show_Key();
    if (Key == ' ') {
        d.toggled = !d.toggled;
        Demo_Text(8, 21, d.toggled ? 14 : 15, d.toggled ? 4 : 1, d.toggled ? "######" : "......");
    }
    DOS_Mouse_On();
    return true;
}

// The pointer moved or a button changed: shown, and where the left button was let go.
void Demo_Mouse(Demo_State& d) {
    if (d.last_mb != 0xFF && (d.last_mb & 1) && !(MB & 1)) d.left_released = true;
    d.last_mx = MX;
    d.last_my = MY;
    d.last_mb = MB;
    DOS_Mouse_Off();
    Demo_Show_Mouse();
    if (d.left_released) {
        char text[24];
        std::snprintf(text, sizeof text, "col %02u row %02u", MX % 100u, MY % 100u);
        Demo_Text(8, 20, 15, 1, text);
        d.left_released = false;
    }
    DOS_Mouse_On();
}

int Demo_Main() {
    DOS_Curs_Off();
    DOS_Blink_On();
    Demo_Draw();
    DOS_Mouse_On();
    DOS_Set_Mouse(45, 12);
    Demo_State d;
    for (;;) {
        Get_Key();
        DOS_Get_Mouse();
        if (platform::termination_requested()) break;
        if ((Key != 0 || RawKey != 0) && !Demo_Key(d)) break;
        if (MX != d.last_mx || MY != d.last_my || MB != d.last_mb) Demo_Mouse(d);
        DOS_Set_Curs(8, 21);  // printing moved it
        Wait_Retrace();
    }
    DOS_Mouse_Off();
    DOS_Ink = 7;
    DOS_Cls();
    DOS_Set_Curs(0, 0);
    DOS_Curs_On();
    return 0;
}

}  // namespace

int main() {
    std::string error;
    std::unique_ptr<platform::Host> terminal = platform::terminal::start(error);
    if (!terminal) {
        std::fprintf(stderr, "console_demo: %s\n", error.c_str());
        return 1;
    }
    platform::install_host(std::move(terminal));
    const int status = Demo_Main();
    platform::install_host(nullptr);
    return status;
}
