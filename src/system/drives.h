// Drive queries. Drives count from 1 for A:, 0 is the current drive.
#pragma once

#include "system/types.h"

BYTE Get_Disk();
// The current drive and directory as DOS names them, "C:\\TOOLS" (function 47h).
void Get_Dir(char* dest);
BYTE Check_Disk(BYTE drive);
DWORD Disk_Free_Mem(BYTE drive);

// Between host paths and DOS paths, for the command line. Host paths are the
// host's bytes, DOS paths code page 437.
constexpr BYTE Disk_Path_Named = 0;
constexpr BYTE Disk_Path_On_No_Drive = 1;   // no mapped directory holds it
constexpr BYTE Disk_Path_No_Directory = 2;  // a directory on the way is missing
constexpr BYTE Disk_Path_No_Dos_Name = 3;   // a new name DOS cannot write
constexpr BYTE Disk_Path_Too_Long = 4;      // longer than the buffer holds
// The DOS path of a host file, in a buffer of `size` bytes: the drive that
// holds it most closely, each name as DOS lists it (its alias when the host's
// is no 8.3 name).
BYTE Disk_Dos_Path(char* dos_path, WORD size, const char* host_path);
// The host path a DOS path names, in a buffer of `size` bytes. Returns 1 when
// it names a file or a directory, 0 (and an empty text) otherwise.
BYTE Disk_Host_Path(char* host_path, WORD size, const char* dos_path);
// Host text (UTF-8) to code page 437 in a STRING; 0 when a character has no
// place in code page 437 or the text passes 80 characters.
BYTE Disk_Dos_Text(char* dos_text, const char* host_text);
// Host text to show on the DOS side, in a buffer of `size` bytes: code page
// 437, with '?' for each character it lacks, cut short to fit.
void Disk_Shown_Text(char* dos_text, WORD size, const char* host_text);
// Code page 437 text to host text, in a buffer of `size` bytes.
void Disk_Host_Text(char* host_text, WORD size, const char* dos_text);
// A host text for a line a person reads on the host's terminal: its control
// characters shown as \xHH, so that none reaches it as a command; cut to fit.
void Disk_Printable_Text(char* shown, WORD size, const char* host_text);
// What holds a host path when it is neither a file nor a directory ("a FIFO",
// "a character device", "a link to nothing"), cut at 80; empty otherwise, and
// for a path that names nothing. Opens nothing.
void Disk_Host_Kind(char* dest, const char* host_path);
