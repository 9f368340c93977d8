// The transfer tool's command tail and its launch.
#pragma once

#include "system/launch.h"
#include "system/types.h"

extern BYTE TolvaneCtrl;  // 0 none, 1 Cart Dumping, 2 Send File
// 1 while the pending send is the file sent before, again (the key a).
extern BYTE Send_Repeated;
// The tail as composed; room for the loader's limit of Exec_Max_Tail characters.
extern char COMMAND[Exec_Max_Tail + 1];
// The transfer tool as the echo shows it, with its separating blank.
extern const char Transfer_Tool[];
// Its name alone, for the messages about it.
extern const char Transfer_Tool_Name[];

// Where the tool is: the host file that TOLVANE_TOOL or --tool names
// (`named_by` says which), or with an empty path 7800CTRL.EXE in the current
// directory, as at start.
void Transfer_Tool_At(const char* host_path, const char* named_by);
extern const char* Transfer_Tool_Named_By;  // null: in the current directory
// After an Exec that did not start the tool: why, where it was looked for and
// the way out, as one line in code page 437.
void Transfer_Launch_Fault(char* text, WORD size);

// Composes COMMAND from the settings and the chosen file. Returns 0 when the
// whole tail would pass the system's limit; COMMAND is then cut short and must
// not be launched, since it would name another file.
BYTE Build_Command();
void Run_Transfer();
