// The transfer tool's command tail and its launch.
#pragma once

#include "system/types.h"

extern BYTE TolvaneCtrl;  // 0 none, 1 Cart Dumping, 2 Send File
extern STRING TEXT;
// The tail as composed; room for the system's limit of 126 characters.
extern char COMMAND[127];

void Build_Command();
void Run_Transfer();
