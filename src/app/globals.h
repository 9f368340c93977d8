// The front end's common block: scratch values that every part of the front
// end uses and none owns.
#pragma once

#include "system/types.h"

extern BYTE X;         // the marker's column during the full draw
extern BYTE Y;         // the grid row under the pointer; the marker's row during the full draw
extern BYTE I;         // the last yes-or-no answer (Check_File, Check_Hex_String)
extern STRING TEXT;    // the Bank and Address edit buffer; decimal text of the port
extern BYTE MBActive;  // 1 once an action has taken the mouse press now down

// For tests: the common block as at program start.
void Globals_Reset_State();
