// TOLVANE.CFG written: the settings in the file's layout, beside the old
// file first, then in its place; a link keeps naming its file, and what is
// no file is left alone.
#include <cstdio>

#include "app/settings.h"
#include "app/settings_file.h"
#include "dialogs/selector.h"
#include "platform/runtime.h"
#include "system/files.h"
#include "system/strings.h"

Settings_Damage Settings_File_Damage = Settings_Damage::None;
STRING Settings_File_Kind_Found = "";

void Settings_Look_At_File() {
    File_Unlisted_Kind(Settings_File_Kind_Found, Settings_Config_Name);
    if (Settings_File_Kind_Found[0] != 0) return;
    const BYTE attributes = File_Attributes(Settings_Config_Name);
    if (Error == 0 && (attributes & Attr_Directory) != 0) Str_Copy(Settings_File_Kind_Found, "a directory");
}

namespace {

// Writes every setting in the file's layout into a file it creates. Returns 1
// when every write and the close succeeded.
BYTE Write_Settings(const char* name) {
    Error = 0;
    File_Handle = File_Create_New(name);
    if (File_Handle == 0 || Error != 0) {
        File_Handle = 0;
        return 0;
    }
    BYTE failed = 0;
    auto byte = [&failed](BYTE value) {
        File_Write_Byte(File_Handle, value);
        if (Error != 0) failed = 1;
    };
    auto text = [&failed, &byte](const char* value) {
        File_Write_String(File_Handle, {value, nullptr});
        if (Error != 0) failed = 1;
        byte(0x0D);
    };
    for (BYTE value : {BankCol, BankRow, LPT, DevOS1, double_bank, fast_transfert, ReadMode, WriteMode}) byte(value);
    text(Bank);
    text(Address);
    text(Path);
    byte(CommandLine);
    File_Close(File_Handle);
    if (Error != 0) failed = 1;
    File_Handle = 0;
    return failed == 0;
}

// The damaged file is kept as TOLVANE.BAK; through a link its bytes are,
// and the link goes on naming its file. 1 when it is kept.
BYTE Keep_Damaged_File() {
    if (File_Is_Link(Settings_Config_Name) == 1) {
        File_Copy(Settings_Config_Name, Settings_Backup_Name);
    } else {
        File_Rename(Settings_Config_Name, Settings_Backup_Name);
    }
    return Error == 0 ? 1 : 0;
}

}  // namespace

void Save_Config() {
    // A second request to end (a signal again) waits for the save's end, so
    // that it never leaves a new file beside the settings.
    const platform::EndingsHeld held;
    // A FIFO, a device or a directory has the name: it is left as it is, and
    // the settings go nowhere (the closing screen says so).
    Settings_Look_At_File();
    if (Settings_File_Kind_Found[0] != 0) return;
    // A settings file marked read-only could not be created anew, so it is
    // kept as it is rather than replaced by the rename.
    if ((File_Attributes(Settings_Config_Name) & Attr_Read_Only) != 0) return;
    // What holds the new file's name (a file left by a crash, or a link someone
    // put there) goes first: the new file is created afresh, never written
    // through a link into some other file.
    File_Delete(Settings_New_Name);
    // A save that cannot be made is skipped without a word; the quit goes on,
    // and what was written of the new file goes away again.
    if (Write_Settings(Settings_New_Name) == 0) {
        File_Delete(Settings_New_Name);
        return;
    }
    if (Settings_File_Damage == Settings_Damage::Found && Check_File(Settings_Config_Name) == 1) {
        // The damaged file is never lost: unless it is kept, it stays as it is.
        Settings_File_Damage = Keep_Damaged_File() == 1 ? Settings_Damage::Kept : Settings_Damage::Not_Kept;
        if (Settings_File_Damage == Settings_Damage::Not_Kept) {
            File_Delete(Settings_New_Name);
            return;
        }
    }
    File_Rename(Settings_New_Name, Settings_Config_Name);
    // A rename that is refused (a directory holds the name) leaves the new file behind.
    if (Error != 0) File_Delete(Settings_New_Name);
}

const char* Settings_File_Notice() {
    static char kind_notice[160];
    if (Settings_File_Kind_Found[0] != 0) {
        std::snprintf(kind_notice, sizeof kind_notice, "TOLVANE.CFG is %s, not a file: the settings were not saved.",
                      Settings_File_Kind_Found);
        return kind_notice;
    }
    if (Settings_File_Damage == Settings_Damage::Kept) return "TOLVANE.CFG was damaged: it is kept whole as TOLVANE.BAK.";
    if (Settings_File_Damage == Settings_Damage::Not_Kept) {
        return "TOLVANE.CFG is damaged and TOLVANE.BAK could not be made: it is left as it was.";
    }
    return nullptr;
}

BYTE Settings_File_Damaged() { return Settings_File_Damage == Settings_Damage::Found ? 1 : 0; }

const char* Settings_File_Kind() { return Settings_File_Kind_Found; }

