#include "app/cli/image.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/mainloop.h"
#include "app/settings.h"
#include "dialogs/selector.h"
#include "system/drives.h"
#include "platform/digest.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/strings.h"

namespace {

// More than any cartridge holds: a bigger file is digested but not placed.
constexpr DWORD Image_Max = 4 * 1024 * 1024;
BYTE Image_Bytes[Image_Max];

BYTE Is_Grid_Code(const char* code) { return rom::type_console(code) != rom::Console::unknown ? 1 : 0; }

// The line of a refusal: "tolvane: " and the sentence, in the host's characters.
int Refuse(const std::string& sentence, const char* advice) {
    char text[4 * 512];
    Disk_Host_Text(text, sizeof text, sentence.c_str());
    return Cli_Failure(text, advice);
}

}  // namespace

const char* Cli_Read_Image(const char* dos_path, const char* shown_name, Cli_Image& image) {
    const BYTE attributes = File_Attributes(dos_path);
    if (Error != 0) return ": no such file";
    if (attributes & Attr_Directory) return ": is a directory";
    const WORD handle = File_Open(dos_path, 0);
    if (handle == 0) return ": cannot be read";
    platform::Digest digest;
    BYTE block[32768];
    image.size = 0;
    for (WORD n; (n = File_Read_Block(handle, block, sizeof block)) != 0;) {
        digest.add(block, n);
        if (image.size + n <= Image_Max) std::memcpy(Image_Bytes + image.size, block, n);
        image.size += n;
    }
    const BYTE failed = Error != 0 ? 1 : 0;
    File_Close(handle);
    if (failed) return ": cannot be read";
    image.md5 = digest.md5_hex();
    image.crc32 = digest.crc32_hex();
    if (image.size <= Image_Max) {
        image.verdict = rom::identify(shown_name, std::span<const BYTE>(Image_Bytes, static_cast<size_t>(image.size)));
    } else {
        image.verdict = rom::Verdict();
        image.verdict.size = image.verdict.data_size = static_cast<size_t>(image.size);
        image.verdict.warnings.push_back("more bytes than any cartridge holds");
    }
    return nullptr;
}

int Cli_Check_Image(const char* host_file) {
    const BYTE chosen_is_code = Is_Grid_Code(BankModeName);
    if (!Cli_Type_Auto && (Cli_Force || !chosen_is_code)) return Cli_Go_On;
    char dos_path[96] = "";
    Str_Add_Limit(dos_path, 95, {File_Path, "\\", File_Name, nullptr});
    Cli_Image image;
    if (const char* why = Cli_Read_Image(dos_path, File_Name, image)) return Cli_Failure(host_file, why);
    const rom::Verdict& v = image.verdict;
    if (Cli_Type_Auto) {
        if (v.type.empty() && v.console != rom::Console::unknown) {
            return Refuse(std::string(File_Name) + " looks like " + rom::describe(v) + ", which no type of the Cart field takes.", "");
        }
        if (v.type.empty()) {
            const std::string why = !v.not_rom.empty() ? ": " + v.not_rom
                                    : v.warnings.empty() ? std::string() : ": " + v.warnings.front();
            return Refuse(std::string(File_Name) + ": its type cannot be told" + why + ".", "");
        }
        for (BYTE entry = 0; entry < 20; ++entry) {
            if (v.type != BankModeOp[entry]) continue;
            const BYTE col = static_cast<BYTE>(entry % 2), row = static_cast<BYTE>(entry / 2);
            if (DevOS1 == 1 && col == 1 && Devos_Excludes(row)) {
                return Cli_Failure(BankModeOp[entry], ": detected, but not available while Dev OS is on");
            }
            BankCol = col;
            BankRow = row;
            Str_Copy(BankModeName, BankModeOp[entry]);
        }
        return Cli_Go_On;
    }
    if (auto c = rom::contradiction(v, BankModeName)) return Refuse(c->sentence(File_Name), " Add --force to send it anyway.");
    return Cli_Go_On;
}
