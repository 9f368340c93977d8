#include "app/settings.h"

#include "app/mainscreen.h"
#include "dialogs/selector.h"
#include "system/files.h"
#include "system/strings.h"

BYTE BankCol = 1;
BYTE BankRow = 9;
BYTE LPT = 1;
BYTE DevOS1 = 0;
BYTE double_bank = 0;
BYTE fast_transfert = 1;
BYTE ReadMode = 0;
BYTE WriteMode = 0;
STRING Bank = "00";
STRING Address = "F000";
BYTE CommandLine = 0;
STRING BankModeName = "";
BYTE BankModeSelected = 255;
const char* const BankModeOp[21] = {"262K", "7816", "264K", "7832", "26P2", "7848", "26F8", "78AB", "26E0", "78AC",
                                    "26FA", "78S4", "26F6", "78SG", "26E7", "78S9", "26F4", "    ", "26F0", "TEST",
                                    nullptr};
const char* const activeOp[3] = {"  NO ", " YES ", nullptr};
const char* const ReadModeOp[3] = {" Normal ", "  Bank  ", nullptr};
const char* const WriteModeOp[3] = {"  Auto  ", " Custom ", nullptr};
WORD File_Handle = 0;

namespace {

const char kConfigName[] = "TOLVANE.CFG";
// The new settings are written here first and then renamed over the old file,
// so that a failed or interrupted save (a full disk, a power loss) leaves the
// old file whole.
const char kNewConfigName[] = "TOLVANE.NEW";
constexpr uint8_t kReadOnlyAttribute = 0x01;

// A value outside its range (a hand-edited or damaged file) takes its default,
// so nothing downstream indexes past a table or draws past a field.
BYTE In_Range(BYTE value, BYTE low, BYTE high, BYTE fallback) {
    return value >= low && value <= high ? value : fallback;
}

// Bank and Address may be empty; otherwise up to `digits` hexadecimal digits.
void Take_Hex(char* setting, const char* loaded, BYTE digits, const char* fallback) {
    const bool valid = Str_Len(loaded) <= digits && Check_Hex_String(loaded) == 1;
    Str_Copy(setting, valid ? loaded : fallback);
}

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

}  // namespace

void Load_Config() {
    I = Check_File(kConfigName);
    if (I != 1) return;
    Error = 0;
    File_Handle = File_Open(kConfigName, 0);
    if (File_Handle == 0 || Error != 0) {
        // It is there but cannot be read (locked, or not a file): the defaults stand.
        File_Handle = 0;
        return;
    }
    BYTE bytes[8];
    for (BYTE& b : bytes) b = File_Read_Byte(File_Handle);
    STRING bank = "";
    STRING address = "";
    STRING path = "";
    File_Read_String(File_Handle, bank);
    File_Read_String(File_Handle, address);
    File_Read_String(File_Handle, path);
    const BYTE command_line = File_Read_Byte(File_Handle);
    File_Close(File_Handle);
    File_Handle = 0;

    BankCol = In_Range(bytes[0], 0, 1, 1);
    BankRow = In_Range(bytes[1], 0, 9, 9);
    LPT = In_Range(bytes[2], 1, 3, 1);
    DevOS1 = In_Range(bytes[3], 0, 1, 0);
    double_bank = In_Range(bytes[4], 0, 1, 0);
    fast_transfert = In_Range(bytes[5], 0, 1, 1);
    ReadMode = In_Range(bytes[6], 0, 1, 0);
    WriteMode = In_Range(bytes[7], 0, 1, 0);
    Take_Hex(Bank, bank, 2, "00");
    Take_Hex(Address, address, 4, "F000");
    Str_Copy(Path, path);
    CommandLine = In_Range(command_line, 0, 1, 0);
}

void Save_Config() {
    // A settings file marked read-only could not be created anew, so it is
    // kept as it is rather than replaced by the rename.
    if ((File_Attributes(kConfigName) & kReadOnlyAttribute) != 0) return;
    // What holds the new file's name (a file left by a crash, or a link someone
    // put there) goes first: the new file is created afresh, never written
    // through a link into some other file.
    File_Delete(kNewConfigName);
    // A save that cannot be made is skipped without a word; the quit goes on,
    // and what was written of the new file goes away again.
    if (Write_Settings(kNewConfigName) == 0) {
        File_Delete(kNewConfigName);
        return;
    }
    File_Rename(kNewConfigName, kConfigName);
    // A rename that is refused (a directory holds the name) leaves the new file behind.
    if (Error != 0) File_Delete(kNewConfigName);
}

void Settings_Reset_State() {
    BankCol = 1;
    BankRow = 9;
    LPT = 1;
    DevOS1 = 0;
    double_bank = 0;
    fast_transfert = 1;
    ReadMode = 0;
    WriteMode = 0;
    Str_Copy(Bank, "00");
    Str_Copy(Address, "F000");
    CommandLine = 0;
    Str_Copy(BankModeName, "");
    BankModeSelected = 255;
    File_Handle = 0;
}
