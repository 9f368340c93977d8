#include "console/input.h"

#include "console/screen.h"
#include "platform/bios.h"

BYTE Key = 0;
BYTE RawKey = 0;
WORD MX = 0;
WORD MY = 0;
BYTE MB = 0;
BYTE MS = 0;
signed char MW = 0;

void Wait_Key() {
    const platform::KeyStroke k = platform::bios::key_read();
    Key = k.ch;
    RawKey = k.scan;
}

void Get_Key() {
    if (platform::bios::key_check()) {
        Wait_Key();
    } else {
        Key = 0;
        RawKey = 0;
    }
}

void Clear_Key() { platform::bios::key_flush(); }

void Wait_Continue_Key() {
    DOS_Paper = 8;  // with blinking on: blinking text on black
    DOS_Print({"\n\r\n\r\n\r\n\r", "                         *** Press a Key to Continue ***", "\n\r", nullptr});
    Wait_Key();
}

void DOS_Mouse_On() {
    platform::bios::mouse_show();
    ++MS;
}

void DOS_Mouse_Off() {
    platform::bios::mouse_hide();
    --MS;
}

void DOS_Get_Mouse() {
    const platform::bios::MouseStatus s = platform::bios::mouse_status();
    MB = s.buttons;
    MW = s.wheel;
    MX = s.x >> 3;
    MY = s.y >> 3;
}

void DOS_Set_Mouse(BYTE X, BYTE Y) { platform::bios::mouse_set_position(X * 8, Y * 8); }

#include "console/screen.h"

void Console_Reset_State() {
    Key = RawKey = 0;
    MX = MY = 0;
    MB = MS = 0;
    MW = 0;
    DOS_Ink = 15;
    DOS_Paper = 4;
}
