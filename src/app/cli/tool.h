// The steps of a transfer by the command line, shared by its commands: the
// settings in force, the image of the file named, the tool's run.
#pragma once

#include "dialogs/romfile.h"
#include "system/types.h"

// TOLVANE.CFG (or the defaults) with the options laid over it.
int Cli_Take_Settings();
// The image of a host file at its DOS path, as the screen takes it for the
// action (1 Cart Dumping, 2 Send File, or Cli_Try_File for the emulator,
// which takes the file as a send does): a send's read whole, a dump's looked
// at. Cli_Go_On when the tool may take it, or the status after the line that
// says why not.
constexpr BYTE Cli_Try_File = 3;
int Cli_Choose_File(BYTE action, const char* host_file, Image& image);
// Composes the tail for the file at the DOS path and runs the tool (or
// prints the line of a dry run). `tool_file`, when not null, is the host file
// the tool is told to take (a copy of what was checked). Returns the tool's
// status as a shell gives it.
// `sent`, when not null, is a send's image as read and checked, whose bytes a
// DOS tool reads. A tool its DOS emulator ended gives 1, with a line that says
// how unless the caller says every ending itself (`say_emulator_ending` 0).
int Cli_Run_Tool(BYTE action, const char* host_file, const char* dos_path, const char* tool_file = nullptr,
                 const Image* sent = nullptr, BYTE say_emulator_ending = 1);
extern BYTE Cli_Dos_Notes_Said;  // 1 once this command has said what a DOS tool's emulator cannot pass on
extern BYTE Cli_Tool_Ran;  // 1 once the tool has run; 0 when it was not started (and a line said why)
// After a dump that landed, read back: what came back, a line each on
// standard error.
void Cli_Tell_Dump(const Image& dump);
