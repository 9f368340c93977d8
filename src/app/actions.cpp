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
    if (Last_File[0] == 0) return;
    Str_Get_Path(File_Path, Last_File);
    Str_Get_File_Name(File_Name, Last_File);
    TolvaneCtrl = 2;
    Send_Repeated = 1;
}

void Try_Again() {
    if (Last_File[0] != 0) Try_On_Screen(Last_File);
}

void Actions_Reset_State() {
    Last_File[0] = 0;
    Send_Repeated = 0;
}
