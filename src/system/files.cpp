#include "system/files.h"

#include "system/dirlist.h"

BYTE Error = 0;

// Placeholder until file access lands.
WORD File_Open(const char*, BYTE) { Error = 24; return 0; }
WORD File_New(const char*) { Error = 27; return 0; }
void File_Close(WORD) {}
BYTE File_Read_Byte(WORD) { Error = 28; return 0; }
void File_Read_String(WORD, char* dest) { Error = 28; dest[0] = 0; }
void File_Write_Byte(WORD, BYTE) { Error = 28; }
void File_Write_String(WORD, std::initializer_list<const char*>) { Error = 28; }
BYTE Check_File(const char*) { Error = 24; return 0; }
void File_Set_Error(WORD dos_error) { if (dos_error != 0 && Error == 0) Error = static_cast<BYTE>(dos_error + 22); }
void System_Reset_State() { Error = 0; Kill_Dir_List(); }
