// The directory list: one block of 17-byte records.
#pragma once

#include "system/types.h"

extern WORD Dir_List_Base;  // non-zero while a block is held
extern WORD Dir_List_Num;
// The entries the mask matched when the list was loaded: more than
// Dir_List_Num when the block could not hold them all.
extern DWORD Dir_List_Found;

void Load_Dir_List(const char* mask);
void Org_Dir_List();
void Get_Dir_List_Name(char* dest, WORD index);
BYTE Get_Dir_List_Attr(WORD index);
DWORD Get_Dir_List_Length(WORD index);
// When the entry's file was last written, as the host keeps it (nanoseconds,
// 0 for "." and ".."): with the size, what tells a file rewritten since.
QWORD Get_Dir_List_Time(WORD index);
void Kill_Dir_List();
