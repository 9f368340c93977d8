// The file selector and the three path globals.
#pragma once

#include "system/types.h"

extern STRING Path;       // where the selector opens: drive, directory and mask
constexpr char Default_Path[] = "C:\\*.*";  // Path at start
extern STRING File_Path;  // after closing: the chosen directory, no closing backslash
extern STRING File_Name;  // after closing: the chosen name

void DOS_Select_File(const char* S0, BYTE X, BYTE Y, BYTE S);

// For tests: the path globals as at program start.
void Selector_Reset_State();
