#include "app/actions.h"

#include "app/transfer.h"
#include "dialogs/selector.h"
#include "system/files.h"
#include "system/strings.h"

namespace {

void choose(const char* title, BYTE action) {
    DOS_Select_File(title, 16, 3, 1);
    if (Error == 2) return;
    TolvaneCtrl = action;
    // The next choice, in this run or the next, opens where this one was made.
    Str_Copy(Path, File_Path);
    Str_Add(Path, {"\\*.*"});
}

}  // namespace

void Choose_Cart_Dumping() { choose("   Enter Save Name   ", 1); }

void Choose_Send_File() { choose("   Select File to Send   ", 2); }
