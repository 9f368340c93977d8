// Polled keyboard and mouse input.
#pragma once

#include "system/types.h"

extern BYTE Key;     // character code of the last key read
extern BYTE RawKey;  // its scan code
extern WORD MX;      // pointer column
extern WORD MY;      // pointer row
extern BYTE MB;      // button bits: 1 left, 2 right, 4 middle
extern BYTE MS;      // shows minus hides, modulo 256

void Get_Key();
void Wait_Key();
void Clear_Key();
void DOS_Mouse_On();
void DOS_Mouse_Off();
void DOS_Get_Mouse();
void DOS_Set_Mouse(BYTE X, BYTE Y);

// For tests: colours and input globals as at program start.
void Console_Reset_State();
