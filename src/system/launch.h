// Program launch and the critical-error trap.
#pragma once

#include "system/types.h"

// The longest tail the loader takes: its block holds the length, 126
// characters and the closing 0Dh.
constexpr BYTE Exec_Max_Tail = 126;

void Exec(const char* program, const char* tail);
// The same launch for the command line, with the caller's standard streams
// instead of the screen; the rest as after Exec (the file named by
// Exec_Tool_File, Error, Exec_Return_Code, Exec_Fault_Text).
void Exec_Attached(const char* program, const char* tail);
// The file (a DOS path) and the action ("send" or "dump") that the next Exec
// names to its program in the environment, TOLVANE_FILE as the host path,
// TOLVANE_ACTION and TOLVANE_DRIVES beside them; only that one launch has them.
// Error is 3 when the file's directory does not exist, and nothing is named.
void Exec_Tool_File(const char* file, const char* action);
// After Exec_Tool_File of a file the tool reads: TOLVANE_FILE names this host
// file instead, such as a private copy of the bytes that were checked; the
// tail keeps its DOS path. A DOS tool under its emulator opens these bytes
// under that DOS path.
void Exec_Tool_Host_File(const char* host_path);
// After Exec_Tool_File of a file the tool reads: a DOS tool under its emulator
// reads these bytes (the file as read and checked) under the tail's DOS path,
// not the file as it stands when it runs. A host tool still reads its file
// itself. They are the caller's, not copied: they stay as they are until the
// next Exec has run.
void Exec_Tool_Bytes(const BYTE* bytes, DWORD count);
// The port (1 to 3) the next Exec hands to a DOS emulator, for its tool.
void Exec_Tool_Port(BYTE lpt);
// The DOS emulator's command that TOLVANE_DOS or --dos (`named_by`) give; an
// empty command goes back to the first of dosemu, dosbox-x and dosbox on PATH.
void Exec_Dos_Emulator(const char* command, const char* named_by);
// Before an Exec of `program`: 1 when it is a DOS program that will run under
// a DOS emulator, whose name goes to `emulator` (empty when none is found),
// with whether the port and the keys typed reach the program there.
BYTE Exec_Dos_Plan(const char* program, char* emulator, BYTE* port_passes, BYTE* keys_reach);
// How the program of the last Exec that ran ended, as function 4Dh tells it:
// high byte 0 for an end of its own, with its exit status in the low byte; 1
// for an end by a signal, with the signal's number in the low byte.
WORD Exec_Return_Code();
constexpr BYTE Exec_Ended_By_Signal = 1;
// A DOS program that did not end with an exit code of its own (its emulator
// ended first, Ctrl+C ended it, its dump could not be put in place); the low
// byte is not 0, and Exec_Ending_Words says how, after the program's name.
constexpr BYTE Exec_Ended_In_Emulator = 2;
void Exec_Ending_Words(char* dest, WORD size);
// Why the last Exec could not start its program, in words ("not executable");
// empty after a launch that ran. `size` is dest's; STRING's when not given.
constexpr WORD Exec_Words_Size = 400;
void Exec_Fault_Text(char* dest, WORD size = 81);
// The name of a signal, such as "SIGTERM".
void Exec_Signal_Name(char* dest, BYTE signal);
// The host file that launches of `program` run instead of looking it up in
// the current directory; an empty path goes back to the lookup.
void Exec_Program_At(const char* program, const char* host_path);
// For tests: no file named for the next launch and no failure words, as at program start.
void Launch_Reset_State();
void Error_Driver_On();
void Error_Driver_Off();
// Called by the platform for a device error met inside one of its calls.
BYTE Error_Driver(BYTE device_error);
