// File access, one DOS call at a time; failures go to the Error byte.
#pragma once

#include <initializer_list>

#include "platform/dos/dos.h"
#include "system/errors.h"
#include "system/types.h"

WORD File_Open(const char* name, BYTE mode);
WORD File_New(const char* name);
// Creates a file only where nothing holds the name yet, and never through a
// link: 0 with Error set when the name is taken.
WORD File_Create_New(const char* name);
void File_Close(WORD handle);
BYTE File_Read_Byte(WORD handle);
// Up to `count` bytes in one DOS call; the bytes read, 0 at the end of the
// file (Error stays 0 there) or on a failure (Error set).
WORD File_Read_Block(WORD handle, BYTE* dest, WORD count);
// Reads one text ended by 0Dh (or the end of the file): at most
// File_Line_Limit characters, the bytes Check_Text_Byte refuses dropped.
void File_Read_String(WORD handle, char* dest);
constexpr int File_Line_Limit = 80;
// 1 when a text read from a file keeps the byte.
BYTE Check_Text_Byte(BYTE value);
// Opens the file, reads it from its start up to its end or `count` bytes,
// and closes it: the bytes read, with Error set when a call failed. A file
// read to `count` may be longer still.
DWORD File_Read_Whole(const char* name, BYTE* dest, DWORD count);
void File_Write_Byte(WORD handle, BYTE value);
void File_Write_String(WORD handle, std::initializer_list<const char*> strings);
BYTE Check_File(const char* name);
// The host's own name of a file or directory, in the PC's characters with '?'
// for those it lacks, cut at 80; empty for a root, and with Error set when absent.
void Get_Long_Name(char* dest, const char* name);

// Room for a file's DOS path as the selector gives it: File_Path, a
// backslash and File_Name, each within a STRING's 80 characters, and the
// closing 0.
constexpr int File_Path_Size = 2 * 80 + 2;

// The attribute bits the front end tests.
constexpr BYTE Attr_Read_Only = 0x01;
constexpr BYTE Attr_Directory = 0x10;

// 1 when the handle (1 for standard output) is the console, where a person
// reads; 0 for a file or a pipe, where a program may.
BYTE File_Is_Console(WORD handle);
// What holds a name that no listing shows ("a FIFO", "a character device",
// "a socket", "a link to nothing"), cut at 80; empty when the name is free or
// names a file or a directory. Opens nothing.
void File_Unlisted_Kind(char* dest, const char* name);
// What changes each time a file is written or replaced: a stamp taken before
// a program runs and one taken after it are the same when the program left the
// file alone, or when no file had the name before nor after. Error is left as
// it was.
using File_Stamp = platform::dos::FileStamp;
File_Stamp File_Get_Stamp(const char* name);
BYTE Check_Same_Stamp(const File_Stamp& before, const File_Stamp& after);
// The attributes of a file or directory; 0 with Error set when it is absent.
BYTE File_Attributes(const char* name);
// The size of a file as a directory search gives it (4 GB - 1 at most); 0 with
// Error set when no file has the name.
DWORD File_Size(const char* name);
// Renames a file, replacing an existing target in one step; a target that
// is a link stays, and the file it names is replaced.
void File_Rename(const char* from, const char* to);
// 1 when the name is a link on the host, to a file, a directory or nothing.
BYTE File_Is_Link(const char* name);
// Copies a file's bytes into a new file `to`: what had that name goes first
// (a link itself, never what it names). On a failure Error is set and
// nothing is left under `to`.
void File_Copy(const char* from, const char* to);
void File_Delete(const char* name);
