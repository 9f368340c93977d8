#include "app/settings.h"

#include <array>

#include "app/globals.h"
#include "dialogs/selector.h"
#include "rom/cart_types.h"
#include "system/files.h"
#include "system/strings.h"

// The settings start at their defaults, which the table below gives.
BYTE BankCol;
BYTE BankRow;
BYTE LPT;
BYTE DevOS1;
BYTE double_bank;
BYTE fast_transfert;
BYTE ReadMode;
BYTE WriteMode;
STRING Bank;
STRING Address;
BYTE CommandLine;
STRING BankModeName;
BYTE BankModeSelected;
namespace {

// The grid's codes from the one table of types, row by row with the VCS 2600
// entry first, so that BankRow and BankCol index them as the settings file
// keeps them; the empty slot is four blanks. The table is constant data, so
// this runs before anything can read the codes.
constexpr BYTE kGridEntries = 20;
std::array<const char*, kGridEntries + 1> Grid_Codes() {
    std::array<const char*, kGridEntries + 1> codes{};
    for (BYTE entry = 0; entry < kGridEntries; ++entry) {
        const rom::CartType* type = rom::cart_type_at(entry % 2, entry / 2);
        codes[entry] = type != nullptr ? type->code : "    ";
    }
    return codes;
}
const std::array<const char*, kGridEntries + 1> kGridCodes = Grid_Codes();

}  // namespace

const char* const* const BankModeOp = kGridCodes.data();

const char* Bank_Mode_Code(BYTE col, BYTE row) {
    if (col > 1 || row >= kGridEntries / 2) return "    ";
    return BankModeOp[row * 2 + col];
}

BYTE Bank_Mode_Available(BYTE col, BYTE row) {
    const rom::CartType* type = rom::cart_type_at(col, row);
    return type != nullptr && (DevOS1 == 0 || type->devos) ? 1 : 0;
}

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

// Every byte setting in the file's order, with its range and its default.
// The first eight lead the file; CommandLine comes last, after the texts.
struct Byte_Setting {
    BYTE* value;
    BYTE low;
    BYTE high;
    BYTE fallback;
};
constexpr Byte_Setting kByteSettings[] = {
    {&BankCol, 0, 1, 1},        {&BankRow, 0, 9, 9},  {&LPT, 1, 3, 1},       {&DevOS1, 0, 1, 0},
    {&double_bank, 0, 1, 0},    {&fast_transfert, 0, 1, 1}, {&ReadMode, 0, 1, 0}, {&WriteMode, 0, 1, 0},
    {&CommandLine, 0, 1, 0},
};
constexpr BYTE kLeadingBytes = 8;
constexpr const Byte_Setting& kCommandLineSetting = kByteSettings[kLeadingBytes];

// The hexadecimal texts: empty, or up to `digits` hexadecimal digits.
struct Hex_Setting {
    char* value;
    BYTE digits;
    const char* fallback;
};
constexpr Hex_Setting kHexSettings[] = {{Bank, 2, "00"}, {Address, 4, "F000"}};

// A value outside its range (a hand-edited or damaged file) takes its default,
// so nothing downstream indexes past a table or draws past a field.
void Take_Byte(const Byte_Setting& setting, BYTE loaded) {
    *setting.value = loaded >= setting.low && loaded <= setting.high ? loaded : setting.fallback;
}

void Take_Hex(const Hex_Setting& setting, const char* loaded) {
    const bool valid = Str_Len(loaded) <= setting.digits && Check_Hex_String(loaded) == 1;
    Str_Copy(setting.value, valid ? loaded : setting.fallback);
}

[[maybe_unused]] const bool kStartsAtDefaults = (Settings_Reset_State(), true);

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
    BYTE bytes[kLeadingBytes];
    for (BYTE& b : bytes) b = File_Read_Byte(File_Handle);
    STRING hex[2] = {"", ""};
    STRING path = "";
    for (STRING& text : hex) File_Read_String(File_Handle, text);
    File_Read_String(File_Handle, path);
    const BYTE command_line = File_Read_Byte(File_Handle);
    File_Close(File_Handle);
    File_Handle = 0;

    for (BYTE i = 0; i < kLeadingBytes; ++i) Take_Byte(kByteSettings[i], bytes[i]);
    for (BYTE i = 0; i < 2; ++i) Take_Hex(kHexSettings[i], hex[i]);
    Str_Copy(Path, path);
    Take_Byte(kCommandLineSetting, command_line);
}

void Save_Config() {
    // A settings file marked read-only could not be created anew, so it is
    // kept as it is rather than replaced by the rename.
    if ((File_Attributes(kConfigName) & Attr_Read_Only) != 0) return;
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
    for (const Byte_Setting& setting : kByteSettings) *setting.value = setting.fallback;
    for (const Hex_Setting& setting : kHexSettings) Str_Copy(setting.value, setting.fallback);
    Str_Copy(BankModeName, "");
    BankModeSelected = 255;
    File_Handle = 0;
}
