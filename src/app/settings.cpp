#include "app/settings.h"

#include <array>

#include "app/globals.h"
#include "app/settings_file.h"
#include "dialogs/selector.h"
#include "platform/runtime.h"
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
BYTE Byte_Valid(const Byte_Setting& setting, BYTE loaded) {
    return loaded >= setting.low && loaded <= setting.high ? 1 : 0;
}

BYTE Hex_Valid(const Hex_Setting& setting, const char* loaded) {
    return Str_Len(loaded) <= setting.digits && Check_Hex_String(loaded) == 1 ? 1 : 0;
}

void Take_Byte(const Byte_Setting& setting, BYTE loaded) {
    *setting.value = Byte_Valid(setting, loaded) == 1 ? loaded : setting.fallback;
}

void Take_Hex(const Hex_Setting& setting, const char* loaded) {
    Str_Copy(setting.value, Hex_Valid(setting, loaded) == 1 ? loaded : setting.fallback);
}

// One reading of the file: the byte settings in the table's order and the
// texts Bank, Address and Path.
constexpr int kByteFields = 9;
constexpr int kTextFields = 3;
struct Record {
    BYTE bytes[kByteFields];
    STRING texts[kTextFields];
};
// The largest file with the layout, and room for one byte more.
constexpr int kLargestFile = 12 + kTextFields * File_Line_Limit;
constexpr int kRawRoom = kLargestFile + 2;

// Path is a drive's directory and mask as a file choice leaves it, or empty.
BYTE Path_Valid(const char* path) {
    if (path[0] == 0) return 1;
    const char drive = static_cast<char>(path[0] & ~0x20);
    return drive >= 'A' && drive <= 'Z' && path[1] == ':' && path[2] == '\\' ? 1 : 0;
}

BYTE Record_Valid(const Record& record) {
    for (int i = 0; i < kByteFields; ++i) {
        if (Byte_Valid(kByteSettings[i], record.bytes[i]) == 0) return 0;
    }
    for (int i = 0; i < 2; ++i) {
        if (Hex_Valid(kHexSettings[i], record.texts[i]) == 0) return 0;
    }
    return Path_Valid(record.texts[2]);
}

// 1 when the bytes have the file's layout: eight bytes, three texts of kept
// bytes each ended by 0Dh, one byte.
BYTE Parse_Structure(const BYTE* data, int length, Record& record) {
    if (length < 12) return 0;
    for (int i = 0; i < kLeadingBytes; ++i) record.bytes[i] = data[i];
    int at = kLeadingBytes;
    for (char* text : record.texts) {
        int len = 0;
        for (; at < length && data[at] != 0x0D; ++at) {
            if (len == File_Line_Limit || Check_Text_Byte(data[at]) == 0) return 0;
            text[len++] = static_cast<char>(data[at]);
        }
        if (at == length) return 0;
        text[len] = 0;
        ++at;
    }
    if (at != length - 1) return 0;
    record.bytes[kLeadingBytes] = data[at];
    return 1;
}

// 1 when the bytes are a settings file as Tolvane writes it: the layout, and
// every value one the settings take.
BYTE Parse_Layout(const BYTE* data, int length, Record& record) {
    return Parse_Structure(data, length, record) == 1 ? Record_Valid(record) : 0;
}

// The files one byte away from a damaged one that have the layout, and on
// which fields they all agree (fields 0 to 8 the bytes, 9 to 11 the texts).
struct Repairs {
    WORD fits = 0;
    Record first;
    BYTE differs[kByteFields + kTextFields] = {};
};

BYTE Same_Text(const char* a, const char* b) {
    for (; *a == *b; ++a, ++b) {
        if (*a == 0) return 1;
    }
    return 0;
}

void Try_Repair(const BYTE* data, int length, Repairs& repairs) {
    Record record;
    if (Parse_Layout(data, length, record) == 0) return;
    if (repairs.fits++ == 0) {
        repairs.first = record;
        return;
    }
    for (int i = 0; i < kByteFields; ++i) {
        if (record.bytes[i] != repairs.first.bytes[i]) repairs.differs[i] = 1;
    }
    for (int i = 0; i < kTextFields; ++i) {
        if (Same_Text(record.texts[i], repairs.first.texts[i]) == 0) repairs.differs[kByteFields + i] = 1;
    }
}

void Copy_Bytes(BYTE* dest, const BYTE* source, int count) {
    for (int i = 0; i < count; ++i) dest[i] = source[i];
}

// A few bytes put in and changed at every place: the carriage return, values
// the byte settings take, two digits, two letters (a drive). Two values that
// both fit tell a field apart as well as all 256 would.
constexpr BYTE kTrialBytes[] = {0x00, 0x01, 0x02, 0x0D, '0', 'A', 'G'};

// Repairs that keep every byte of the file: a byte put in, or one taken out.
void Find_Shifts(const BYTE* data, int length, BYTE* trial, Repairs& repairs) {
    for (int at = 0; at <= length; ++at) {
        Copy_Bytes(trial, data, at);
        Copy_Bytes(trial + at + 1, data + at, length - at);
        for (BYTE value : kTrialBytes) {
            trial[at] = value;
            Try_Repair(trial, length + 1, repairs);
        }
    }
    for (int at = 0; at < length; ++at) {
        Copy_Bytes(trial, data, at);
        Copy_Bytes(trial + at, data + at + 1, length - at - 1);
        Try_Repair(trial, length - 1, repairs);
    }
}

void Find_Changes(const BYTE* data, int length, BYTE* trial, Repairs& repairs) {
    Copy_Bytes(trial, data, length);
    for (int at = 0; at < length; ++at) {
        for (BYTE value : kTrialBytes) {
            if (value == data[at]) continue;
            trial[at] = value;
            Try_Repair(trial, length, repairs);
        }
        trial[at] = data[at];
    }
}

// A byte lost or one too many is the likelier damage when it explains the
// file: a changed byte is looked for only when no shift does.
void Find_Repairs(const BYTE* data, int length, Repairs& repairs) {
    if (length > kLargestFile + 1) return;  // more than one byte away from any
    BYTE trial[kRawRoom];
    Find_Shifts(data, length, trial, repairs);
    if (repairs.fits == 0) Find_Changes(data, length, trial, repairs);
}

// The whole file as it is on the disk, up to one byte more than any file with
// the layout holds. Returns its length.
int Read_Raw(BYTE* data) {
    Error = 0;
    File_Handle = File_Open(Settings_Config_Name, 0);
    if (File_Handle == 0 || Error != 0) {
        File_Handle = 0;
        return -1;
    }
    int length = 0;
    while (length < kRawRoom) {
        const WORD got = File_Read_Block(File_Handle, data + length, static_cast<WORD>(kRawRoom - length));
        if (got == 0) break;
        length += got;
    }
    File_Close(File_Handle);
    File_Handle = 0;
    return length;
}

// A file without the layout: a field on which every repair one byte away
// agrees is taken from them; the others take their defaults. A file no single
// byte repairs keeps what the reading in file order gave.
void Recover_Settings(const BYTE* data, int length) {
    Repairs repairs;
    Find_Repairs(data, length, repairs);
    if (repairs.fits == 0) return;
    for (int i = 0; i < kByteFields; ++i) {
        const Byte_Setting& setting = kByteSettings[i];
        *setting.value = repairs.differs[i] == 0 ? repairs.first.bytes[i] : setting.fallback;
    }
    for (int i = 0; i < 2; ++i) {
        const bool known = repairs.differs[kByteFields + i] == 0;
        Str_Copy(kHexSettings[i].value, known ? repairs.first.texts[i] : kHexSettings[i].fallback);
    }
    Str_Copy(Path, repairs.differs[kByteFields + 2] == 0 ? repairs.first.texts[2] : Default_Path);
}

[[maybe_unused]] const bool kStartsAtDefaults = (Settings_Reset_State(), true);

}  // namespace

void Load_Config() {
    // A FIFO would block the read, a device never end it: such a file is left alone.
    Settings_Look_At_File();
    if (Settings_File_Kind_Found[0] != 0) return;
    I = Check_File(Settings_Config_Name);
    if (I != 1) return;
    Error = 0;
    File_Handle = File_Open(Settings_Config_Name, 0);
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

    // A file without the layout would lose what it still holds at the next
    // save: the save keeps it, and the fields it still tells are recovered.
    BYTE raw[kRawRoom];
    const int length = Read_Raw(raw);
    Record record;
    if (length < 0 || Parse_Layout(raw, length, record) == 1) return;
    Settings_File_Damage = Settings_Damage::Found;
    const BYTE in_place = Parse_Structure(raw, length, record);
    Recover_Settings(raw, length);
    if (in_place == 0) return;
    // Where the layout stands, a value its setting does not take still takes
    // the setting's default, whatever a repair would make of it.
    for (int i = 0; i < kByteFields; ++i) {
        if (Byte_Valid(kByteSettings[i], record.bytes[i]) == 0) Take_Byte(kByteSettings[i], record.bytes[i]);
    }
    for (int i = 0; i < 2; ++i) {
        if (Hex_Valid(kHexSettings[i], record.texts[i]) == 0) Take_Hex(kHexSettings[i], record.texts[i]);
    }
    if (Path_Valid(record.texts[2]) == 0) Str_Copy(Path, record.texts[2]);  // loaded as it stands, as ever
}

void Settings_Reset_State() {
    for (const Byte_Setting& setting : kByteSettings) *setting.value = setting.fallback;
    for (const Hex_Setting& setting : kHexSettings) Str_Copy(setting.value, setting.fallback);
    Str_Copy(BankModeName, "");
    BankModeSelected = 255;
    File_Handle = 0;
    Settings_File_Damage = Settings_Damage::None;
    Settings_File_Kind_Found[0] = 0;
}
