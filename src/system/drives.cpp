#include "system/drives.h"

#include "system/files.h"

// Placeholder until drive queries land.
BYTE Get_Disk() { return 3; }
BYTE Check_Disk(BYTE) { Error = 0; return 0; }
DWORD Disk_Free_Mem(BYTE) { Error = 0; return 0; }
