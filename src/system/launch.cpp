#include "system/launch.h"

#include "system/files.h"

// Placeholder until program launch lands.
void Exec(const char*, const char*) { Error = 24; }
void Error_Driver_On() {}
void Error_Driver_Off() {}
BYTE Error_Driver(BYTE device_error) { Error = static_cast<BYTE>(device_error + 10); return 3; }
