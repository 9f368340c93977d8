#include "app/cli/image.h"

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/transfer_file.h"
#include "system/drives.h"
#include "system/strings.h"

namespace {

// The line of a refusal: "tolvane: " and the sentence, in the host's characters.
int Refuse(const std::string& sentence, const char* advice) {
    char text[4 * 512];
    Disk_Host_Text(text, sizeof text, sentence.c_str());
    return Cli_Failure(text, advice);
}

}  // namespace

int Cli_Check_Read(const char* host_file, const Image& image) {
    if (image.result == Image_File || image.result == Image_Too_Large) return Cli_Go_On;
    STRING fault;
    Image_Fault(fault, image);
    return Cli_Failure(host_file, fault);
}

int Cli_Check_Image(const Image& image) {
    char concern[400];
    Transfer_Concern(concern, sizeof concern, image);
    if (concern[0] == 0 || Cli_Force) return Cli_Go_On;
    return Refuse(concern, " Add --force to send it anyway.");
}

std::string Cli_Image_Words(const char* file, const Image& image) {
    const std::string digest = image.md5[0] == 0 ? "" : std::string(image.md5, 8) + " ";
    const std::string known = rom::known_as(image.verdict);
    return std::string(file) + " " + rom::grouped(image.verdict.size) + " bytes " + digest + rom::kind_word(image.verdict) +
           (known.empty() ? "" : " \"" + known + "\"") + ": ";
}
