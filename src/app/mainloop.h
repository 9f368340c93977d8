// Start, the main loop with all settings editing, and the quit.
#pragma once

#include "system/types.h"

void Init_Port();
// Dev OS 0.1 switched on: the options it sets (a selection it excludes moves
// to Auto Detect).
void Devos_Lock();
// The whole application: start, loop, save, closing screen. Returns the exit code.
int Ctrl_Main();

// For tests: the loop state as at program start.
void Ctrl_Reset_State();
