#include "app/transfer_file.h"

#include <cstdio>
#include <optional>

#include "dialogs/selector.h"
#include "system/strings.h"

void Transfer_File(char* dest) {
    dest[0] = 0;
    Str_Add_Limit(dest, File_Path_Size - 1, {File_Path, "\\", File_Name, nullptr});
}

Image Transfer_Image(BYTE action, const char* dos_path) {
    return action == 1 ? Look_At_Image(dos_path) : Read_Image(dos_path);
}

BYTE Transfer_Fits(BYTE action, const Image& image) {
    switch (image.result) {
    case Image_File:
    case Image_Too_Large:
    case Image_Failed:
    case Image_Locked: return 1;
    case Image_No_File: return action == 1 ? 1 : 0;
    default: return 0;
    }
}

void Transfer_Concern(char* dest, WORD size, const Image& image) {
    dest[0] = 0;
    if (image.result != Image_File && image.result != Image_Too_Large) return;  // the tool says why it cannot read it
    const std::optional<std::string> concern = rom::send_concern(image.verdict, Image_Name(image));
    if (image.result == Image_Too_Large && (image.verdict.console == rom::Console::unknown || !concern)) {
        // No cartridge holds it, whatever its first 8K are; only what they
        // tell (a movie cartridge) has words of its own.
        STRING fault;
        Image_Fault(fault, image);
        std::snprintf(dest, size, "%s%s.", Image_Name(image), fault);
        return;
    }
    if (concern) std::snprintf(dest, size, "%s", concern->c_str());
}

std::vector<std::string> Transfer_Dump_Lines(const Image& dump, const char* chosen) {
    const std::string name = Image_Name(dump);
    if (dump.result != Image_File) {
        STRING fault;
        Image_Fault(fault, dump);
        return {name + fault};
    }
    const rom::Verdict& v = dump.verdict;
    const std::string scheme = v.scheme.empty() ? "no scheme known" : v.scheme + (v.superchip ? " with SuperChip RAM" : "");
    std::vector<std::string> lines = {name + ": " + rom::grouped(dump.size) + (dump.size == 1 ? " byte, " : " bytes, ") +
                                      scheme + ", md5 " + dump.md5};
    for (const std::string& remark : rom::dump_remarks(v, dump.bytes, chosen)) lines.push_back(remark);
    return lines;
}
