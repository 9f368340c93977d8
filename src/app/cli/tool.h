// The steps of a transfer by the command line, shared by its commands: the
// settings in force, the file as the selector would leave it, the tool's run.
#pragma once

#include "system/types.h"

// TOLVANE.CFG (or the defaults) with the options laid over it.
int Cli_Take_Settings();
// File_Path and File_Name of a host file, as the selector would leave them
// for TolvaneCtrl's action (1 Cart Dumping, 2 Send File), checked as the
// screen checks them; Cli_File_Exists tells whether the file is there.
int Cli_Choose_File(BYTE action, const char* host_file);
extern BYTE Cli_File_Exists;
// Composes the tail for the chosen file and runs the tool (or prints the line
// of a dry run). `tool_file`, when not null, is the host file the tool is told
// to take (a copy of what was checked). Returns the tool's status as a shell
// gives it.
int Cli_Run_Tool(BYTE action, const char* host_file, const char* tool_file = nullptr);
extern BYTE Cli_Dos_Notes_Said;  // 1 once this command has said what a DOS tool's emulator cannot pass on
extern BYTE Cli_Tool_Ran;  // 1 once the tool has run; 0 when it was not started (and a line said why)
// After a dump that landed: what came back, a line each on standard error.
void Cli_Tell_Dump();
