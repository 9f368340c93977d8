#include "system/dirlist.h"

#include "system/files.h"

WORD Dir_List_Base = 0;
WORD Dir_List_Num = 0;

// Placeholder until the directory list lands.
void Load_Dir_List(const char*) { Error = 40; Dir_List_Num = 0; }
void Org_Dir_List() {}
void Get_Dir_List_Name(char* dest, WORD) { dest[0] = 0; }
BYTE Get_Dir_List_Attr(WORD) { return 0; }
DWORD Get_Dir_List_Length(WORD) { return 0; }
void Kill_Dir_List() { Error = 0; Dir_List_Base = 0; Dir_List_Num = 0; }
