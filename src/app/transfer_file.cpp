#include "app/transfer_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/settings.h"
#include "dialogs/romfile.h"
#include "dialogs/selector.h"
#include "platform/digest.h"
#include "system/errors.h"
#include "system/strings.h"

STRING Transfer_File_Kind = "";
rom::Verdict Transfer_Verdict;
char Transfer_Md5[33] = "";
char Transfer_Crc32[9] = "";
char Dump_Lines[Dump_Lines_Max][160];
BYTE Dump_Line_Count = 0;

void Transfer_File(char* dest) {
    dest[0] = 0;
    Str_Add_Limit(dest, File_Path_Size - 1, {File_Path, "\\", File_Name, nullptr});
}

BYTE Transfer_Check_File(BYTE action, const char* file) {
    Transfer_File_Kind[0] = 0;
    if (File_Name[0] == 0) return Transfer_File_Unnamed;
    for (const char* c = File_Name; *c != 0; ++c) {
        if (*c == '*' || *c == '?') return Transfer_File_Unnamed;
    }
    File_Unlisted_Kind(Transfer_File_Kind, file);
    if (Transfer_File_Kind[0] != 0) return Transfer_File_Not_A_File;
    const BYTE attributes = File_Attributes(file);
    if (Error != 0) return action == 1 ? Transfer_File_Fits : Transfer_File_Missing;
    return (attributes & Attr_Directory) ? Transfer_File_Directory : Transfer_File_Fits;
}

BYTE Transfer_Read_Image(const char* file, const char* name) {
    Transfer_Verdict = rom::Verdict{};
    Transfer_Md5[0] = Transfer_Crc32[0] = 0;
    const BYTE result = Rom_Read_File(file);
    if (result == Rom_Read_Too_Large) Transfer_Verdict = Rom_Too_Large_Verdict();
    if (result != Rom_Read_Done) return result;
    platform::Digest digest;
    digest.add(Rom_Bytes, Rom_Bytes_Read);
    std::snprintf(Transfer_Md5, sizeof Transfer_Md5, "%s", digest.md5_hex().c_str());
    std::snprintf(Transfer_Crc32, sizeof Transfer_Crc32, "%s", digest.crc32_hex().c_str());
    Transfer_Verdict = rom::identify(name, {Rom_Bytes, Rom_Bytes_Read});
    return result;
}

void Transfer_Concern(char* dest, WORD size, BYTE read_result, const char* shown_name) {
    dest[0] = 0;
    if (read_result == Rom_Read_Too_Large) {
        // No scheme takes it, and it was not read to see.
        STRING fault;
        Rom_Read_Fault(fault, read_result);
        std::snprintf(dest, size, "%s%s.", shown_name, fault);
        return;
    }
    if (read_result != Rom_Read_Done) return;  // the tool says why it cannot read it
    if (const std::optional<std::string> concern = rom::send_concern(Transfer_Verdict, shown_name)) {
        std::snprintf(dest, size, "%s", concern->c_str());
    }
}

namespace {

void Add_Dump_Line(const std::string& line) {
    if (Dump_Line_Count >= Dump_Lines_Max) return;
    std::snprintf(Dump_Lines[Dump_Line_Count++], sizeof Dump_Lines[0], "%s", line.c_str());
}

}  // namespace

void Transfer_Read_Dump(const char* file, const char* chosen) {
    Dump_Line_Count = 0;
    const BYTE result = Transfer_Read_Image(file, File_Name);
    if (result != Rom_Read_Done) {
        STRING fault;
        Rom_Read_Fault(fault, result);
        Add_Dump_Line(std::string(File_Name) + fault);
        return;
    }
    const rom::Verdict& v = Transfer_Verdict;
    const std::string scheme = v.scheme.empty() ? "no scheme known" : v.scheme + (v.superchip ? " with SuperChip RAM" : "");
    Add_Dump_Line(std::string(File_Name) + ": " + rom::grouped(Rom_Bytes_Read) + (Rom_Bytes_Read == 1 ? " byte, " : " bytes, ") +
                  scheme + ", md5 " + Transfer_Md5);
    for (const std::string& remark : rom::dump_remarks(v, {Rom_Bytes, Rom_Bytes_Read}, chosen)) Add_Dump_Line(remark);
}
