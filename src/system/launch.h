// Program launch and the critical-error trap.
#pragma once

#include "system/types.h"

void Exec(const char* program, const char* tail);
// The same launch for the command line, with the caller's standard streams
// instead of the screen. Returns the program's exit status (128 + N when
// signal N ended it); Error is left as Exec leaves it.
WORD Exec_Attached(const char* program, const char* tail);
void Error_Driver_On();
void Error_Driver_Off();
// Called by the platform for a device error met inside one of its calls.
BYTE Error_Driver(BYTE device_error);
