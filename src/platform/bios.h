// The BIOS and mouse driver services the console calls, over the emulated PC
// and the installed host. Each function stands for one PC service call.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace platform::bios {

// Video service (interrupt 10h) and the colour text memory at B800h.
uint8_t* video_memory();
uint8_t active_page();
void set_cursor(uint8_t col, uint8_t row);  // on the active page
CursorPos cursor();                         // of the active page
void set_cursor_shape(uint8_t start, uint8_t end);
void set_blink(bool on);
void teletype(uint8_t code);  // on the active page; 07h rings the host's bell
void teletype_glyph(uint8_t code);  // every code as its glyph, the four controls too

// CRT status: returns at the start of the next vertical retrace, presenting the picture.
void wait_retrace();

// Keyboard service (interrupt 16h) and the buffer pointers of the BIOS data area.
bool key_check();      // AH=01h; when nothing waits, the caller's loop yields the processor here
KeyStroke key_read();  // AH=00h; waits for a key
void key_flush();      // head := tail
// For work done ahead while the user does nothing, between a program's
// waits: the picture goes out as a wait would send it, then the host's input
// is taken in, without waiting. True when no key, pointer move or button
// waits for the program, so that one more small step of such work may run.
bool idle_now();

// Mouse driver (interrupt 33h).
void mouse_show();
void mouse_hide();
struct MouseStatus {
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t buttons = 0;
    int8_t wheel = 0;  // notches since the last call, positive down (BH of function 03h)
};
MouseStatus mouse_status();  // function 03h; reading the wheel counter clears it
void mouse_set_position(uint16_t x, uint16_t y);

// Printer service (interrupt 17h, function 1): initialises LPT(port + 1);
// a missing or busy port does nothing.
void printer_initialise(uint8_t port);

}  // namespace platform::bios

namespace platform {

// Timing shared by the services that wait: retraces fall on a fixed 70 Hz grid.
Clock::time_point next_retrace(Clock::time_point t);
// Hands the picture to the host when a retrace has passed since the last one.
void present_if_due();

}  // namespace platform
