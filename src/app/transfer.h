// The transfer tool's command tail and its launch.
#pragma once

#include <string>
#include <vector>

#include "system/files.h"
#include "system/launch.h"
#include "system/types.h"

extern BYTE TolvaneCtrl;  // 0 none, 1 Cart Dumping, 2 Send File
// 1 while the pending send is the file sent before, again (the key a).
extern BYTE Send_Repeated;
// The DOS path of the file of the last transfer that ran in this run (the
// tool started on it), for the keys a and t; empty before the first. A choice
// declined at a question, or refused before the tool ran, never becomes it.
extern char Last_File[File_Path_Size];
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

// Composes COMMAND from the settings and the chosen file, its DOS path: the
// screen's File_Path, "\" and File_Name. Returns 0 when the whole tail would
// pass the system's limit; COMMAND is then cut short and must not be
// launched, since it would name another file.
BYTE Build_Command(const char* file);
void Run_Transfer();

// Runs the tool with COMMAND, naming the file for it: on the screen, or with
// the caller's streams when `attached`. `host_file`, when not null, is the
// host file it is told to take instead of the one the tail names (a copy of
// what was checked). `sent`, when not null, holds the bytes of a send's image
// as it was read and checked: a DOS tool reads those very bytes. Error and
// Exec_Return_Code are as after Exec. With the caller's streams nothing runs
// when the file's directory is not there, and 0 says so; the screen leaves
// that to the tool, as it always has.
BYTE Transfer_Launch(BYTE attached, const char* file, const char* host_file,
                     const std::vector<BYTE>* sent = nullptr);
// How the tool that last ran ended, after Exec_Return_Code, as one sentence in
// host text: its status, the signal that ended it, or what its DOS emulator
// says of it. Empty for status 0, which needs no words.
std::string Transfer_Ending_Words();
// When the tool is a DOS program: what its emulator cannot pass on to it (the
// port, the keys), one line each, said before it runs. Returns how many.
BYTE Transfer_Dos_Notes(char lines[2][160]);

// What a dump comes to when its tool ended well but left its file as it was
// before the run (`existed`), or made none: one sentence that says so, given
// instead of the old file's lines, which would read as the cartridge's.
// `name` is the file as the lines name it.
std::string Transfer_Unwritten_Dump(const char* name, BYTE existed);
