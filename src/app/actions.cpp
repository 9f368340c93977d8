#include "app/actions.h"

#include "app/transfer.h"
#include "dialogs/emulator.h"
#include "dialogs/selector.h"
#include "system/files.h"
#include "system/errors.h"
#include "system/strings.h"

namespace {

void choose(const char* title, BYTE action) {
    DOS_Select_File(title, 16, 3, 1);
    if (Error == Error_Cancelled) return;
    TolvaneCtrl = action;
    Send_Repeated = 0;
    // The next choice, in this run or the next, opens where this one was made.
    // A directory too long to take the mask within 80 characters would leave a
    // cut mask in Path and in the settings file: the nearest parent that fits
    // is remembered instead.
    STRING directory;
    Str_Copy(directory, File_Path);
    while (Str_Len(directory) + 4 > 80) Str_Get_Path(directory, directory);
    Str_Copy(Path, directory);
    Str_Add(Path, {"\\*.*"});
}

}  // namespace

void Choose_Cart_Dumping() { choose("   Enter Save Name   ", 1); }

void Choose_Send_File() { choose("   Select File to Send   ", 2); }

void Send_Again() {
    if (Last_File_Name[0] == 0) return;
    Str_Copy(File_Path, Last_File_Path);
    Str_Copy(File_Name, Last_File_Name);
    TolvaneCtrl = 2;
    Send_Repeated = 1;
}

void Try_Again() {
    if (Last_File_Name[0] == 0) return;
    char file[File_Path_Size] = "";
    Str_Add_Limit(file, File_Path_Size - 1, {Last_File_Path, "\\", Last_File_Name, nullptr});
    Try_On_Screen(file);
}

void Actions_Reset_State() {
    Last_File_Path[0] = 0;
    Last_File_Name[0] = 0;
    Send_Repeated = 0;
}
