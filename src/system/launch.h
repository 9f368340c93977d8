// Program launch and the critical-error trap.
#pragma once

#include "system/types.h"

void Exec(const char* program, const char* tail);
void Error_Driver_On();
void Error_Driver_Off();
// Called by the platform for a device error met inside one of its calls.
BYTE Error_Driver(BYTE device_error);
