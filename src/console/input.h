// Polled keyboard and mouse input.
#pragma once

#include "system/types.h"

extern BYTE Key;     // character code of the last key read
extern BYTE RawKey;  // its scan code
extern WORD MX;      // pointer column
extern WORD MY;      // pointer row
extern BYTE MB;      // button bits: 1 left, 2 right, 4 middle
extern BYTE MS;      // shows minus hides, modulo 256
extern signed char MW;  // wheel notches since the last read, positive down

// Scan codes the program tests in RawKey.
constexpr BYTE Scan_Esc = 0x01;
constexpr BYTE Scan_Backspace = 0x0E;
constexpr BYTE Scan_Tab = 0x0F;  // with character 0: Shift+Tab
constexpr BYTE Scan_F1 = 0x3B;
constexpr BYTE Scan_Home = 0x47;
constexpr BYTE Scan_Up = 0x48;
constexpr BYTE Scan_PgUp = 0x49;
constexpr BYTE Scan_Left = 0x4B;
constexpr BYTE Scan_Right = 0x4D;
constexpr BYTE Scan_End = 0x4F;
constexpr BYTE Scan_Down = 0x50;
constexpr BYTE Scan_PgDn = 0x51;
constexpr BYTE Scan_Del = 0x53;

void Get_Key();
void Wait_Key();
void Clear_Key();
// Below what a program run from the screen printed: "*** Press a Key to
// Continue ***" blinking, four lines down, then one key, consumed.
void Wait_Continue_Key();
void DOS_Mouse_On();
void DOS_Mouse_Off();
void DOS_Get_Mouse();
void DOS_Set_Mouse(BYTE X, BYTE Y);

// For tests: colours and input globals as at program start.
void Console_Reset_State();
