#include "dialogs/selector.h"

#include "console/input.h"
#include "system/files.h"
#include "system/strings.h"

STRING Path = "C:\\*.*";
STRING File_Path = "";
STRING File_Name = "";

// Placeholder until the file selector lands: every opening is a cancel.
void DOS_Select_File(const char*, BYTE, BYTE, BYTE) {
    File_Path[0] = 0;
    File_Name[0] = 0;
    Key = 13;
    Error = 2;
}

void Selector_Reset_State() {
    Str_Copy(Path, "C:\\*.*");
    File_Path[0] = 0;
    File_Name[0] = 0;
}
