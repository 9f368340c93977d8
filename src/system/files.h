// File access and the Error byte.
#pragma once

#include <initializer_list>

#include "system/types.h"

// 0 for success; every file, directory, drive and launch operation leaves a code here.
extern BYTE Error;

WORD File_Open(const char* name, BYTE mode);
WORD File_New(const char* name);
// Creates a file only where nothing holds the name yet, and never through a
// link: 0 with Error set when the name is taken.
WORD File_Create_New(const char* name);
void File_Close(WORD handle);
BYTE File_Read_Byte(WORD handle);
void File_Read_String(WORD handle, char* dest);
void File_Write_Byte(WORD handle, BYTE value);
void File_Write_String(WORD handle, std::initializer_list<const char*> strings);
BYTE Check_File(const char* name);

// The attributes of a file or directory; 0 with Error set when it is absent.
BYTE File_Attributes(const char* name);
// Renames a file, replacing an existing target in one step.
void File_Rename(const char* from, const char* to);
void File_Delete(const char* name);

// Applies the shared error rule after a platform call that answered `dos_error`.
void File_Set_Error(WORD dos_error);

// For tests: Error, handles and the directory list as at program start.
void System_Reset_State();
