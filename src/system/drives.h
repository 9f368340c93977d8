// Drive queries. Drives count from 1 for A:, 0 is the current drive.
#pragma once

#include "system/types.h"

BYTE Get_Disk();
// The current drive and directory as DOS names them, "C:\\TOOLS" (function 47h).
void Get_Dir(char* dest);
BYTE Check_Disk(BYTE drive);
DWORD Disk_Free_Mem(BYTE drive);
