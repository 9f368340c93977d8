// Start, the main loop with all settings editing, and the quit.
#pragma once

#include "system/types.h"

void Init_Port();
// Dev OS 0.1: whether it excludes the 7800 type of a row, and the options it
// sets when it is switched on (an excluded selection moves to Auto Detect).
BYTE Devos_Excludes(BYTE row);
void Devos_Lock();
// The whole application: start, loop, save, closing screen. Returns the exit code.
int Ctrl_Main();

// For tests: the loop state as at program start.
void Ctrl_Reset_State();
