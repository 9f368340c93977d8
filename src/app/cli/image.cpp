#include "app/cli/image.h"

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/transfer_file.h"
#include "dialogs/romfile.h"
#include "dialogs/selector.h"
#include "system/drives.h"
#include "system/strings.h"

namespace {

// The line of a refusal: "tolvane: " and the sentence, in the host's characters.
int Refuse(const std::string& sentence, const char* advice) {
    char text[4 * 512];
    Disk_Host_Text(text, sizeof text, sentence.c_str());
    return Cli_Failure(text, advice);
}

STRING Read_Fault;
BYTE Last_Read = Rom_Read_Failed;

}  // namespace

const char* Cli_Read_Image(const char* dos_path, const char* shown_name, Cli_Image& image) {
    Last_Read = Transfer_Read_Image(dos_path, shown_name);
    image.verdict = Transfer_Verdict;
    image.size = Transfer_Verdict.size;
    image.md5 = Transfer_Md5;
    image.crc32 = Transfer_Crc32;
    image.too_large = Last_Read == Rom_Read_Too_Large;
    image.locked = Last_Read == Rom_Read_Locked;
    if (Last_Read == Rom_Read_Done) return nullptr;
    Rom_Read_Fault(Read_Fault, Last_Read);
    return Read_Fault;
}

int Cli_Check_Image(const char* host_file, Cli_Image& image) {
    char dos_path[File_Path_Size];
    Transfer_File(dos_path);
    const char* why = Cli_Read_Image(dos_path, File_Name, image);
    // A file too large is the cartridge's concern below; one that cannot be read is the end.
    if (why != nullptr && !image.too_large) return Cli_Failure(host_file, why);
    return Cli_Check_Read_Image();
}

int Cli_Check_Read_Image() {
    char concern[400];
    Transfer_Concern(concern, sizeof concern, Last_Read, File_Name);
    if (concern[0] == 0 || Cli_Force) return Cli_Go_On;
    return Refuse(concern, " Add --force to send it anyway.");
}

std::string Cli_Image_Words(const char* file, const Cli_Image& image) {
    const std::string digest = image.md5.empty() ? "" : image.md5.substr(0, 8) + " ";
    return std::string(file) + " " + rom::grouped(image.size) + " bytes " + digest + rom::kind_word(image.verdict) + ": ";
}
