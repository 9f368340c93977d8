// The chosen file on its way to the tool, one road for the screen, the
// command line and the watch: named, checked, read and placed once, asked
// about, handed to the tool, and read back when a dump lands.
#pragma once

#include "rom/rom.h"
#include "system/files.h"
#include "system/types.h"

// File_Path, "\" and File_Name: the DOS path the tail names, in a buffer of
// File_Path_Size.
void Transfer_File(char* dest);

// Why the chosen file cannot go to the tool.
enum Transfer_File_Check : BYTE {
    Transfer_File_Fits,
    Transfer_File_Unnamed,     // no name, or a mask still in the path field
    Transfer_File_Missing,     // a send's file is not there
    Transfer_File_Directory,   // a directory has the name
    Transfer_File_Not_A_File,  // a FIFO or a device has it (Transfer_File_Kind says which): the tool would block on it
};
extern STRING Transfer_File_Kind;
// For `action` (1 Cart Dumping, 2 Send File); a dump may create its file.
BYTE Transfer_Check_File(BYTE action, const char* file);

// Reads the file of a send through the one reader (Rom_Read_File) and places
// it, with its digests; `name` is the name its extension is taken from.
// Returns the reader's result; a file too large has a verdict of its size alone.
BYTE Transfer_Read_Image(const char* file, const char* name);
extern rom::Verdict Transfer_Verdict;
extern char Transfer_Md5[33];
extern char Transfer_Crc32[9];

// Why the cartridge may not run the image just read, as one sentence that
// names it by `shown_name`; empty when it may. The one check before a send:
// the screen asks (Y/N), the command line refuses. The Cart field is never
// part of it, since a send's tail names no type.
void Transfer_Concern(char* dest, WORD size, BYTE read_result, const char* shown_name);

// After a dump that landed in `file`: the lines that say what came back, the
// size, scheme and MD5 first, then each remark of the rom library. `chosen`
// is the type the dump named.
constexpr BYTE Dump_Lines_Max = 8;
extern char Dump_Lines[Dump_Lines_Max][160];
extern BYTE Dump_Line_Count;
void Transfer_Read_Dump(const char* file, const char* chosen);
