// tolvane dump FILE: the screen's Cart Dumping without the screen.
#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/cli/tool.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "dialogs/romfile.h"

int Cli_Dump(const char* file) {
    if (const int status = Cli_Take_Settings(); status != Cli_Go_On) return status;
    // A damaged settings file may leave the selection on the empty slot, whose
    // code is four blanks: a dump would name no type.
    if (BankModeName[0] == ' ') return Cli_Failure("the stored cartridge type is the empty slot: give one with --type", "");
    Image image;
    if (const int status = Cli_Choose_File(1, file, image); status != Cli_Go_On) return status;
    // The tool would write over the file, which the screen asks about first;
    // a dry run runs nothing and shows the line as it would run.
    const bool exists = image.result != Image_No_File;
    if (exists && !Cli_Force && !Cli_Dry_Run) return Cli_Failure(file, " exists: add --force to replace it");
    const File_Stamp before = File_Get_Stamp(image.path);
    const int status = Cli_Run_Tool(1, file, image.path);
    if (!Cli_Tool_Ran || status != 0 || Cli_Dry_Run) return status;
    // A tool that ended well but wrote nothing has dumped nothing: a script is
    // not told that the old file came from the cartridge.
    if (Check_Same_Stamp(before, File_Get_Stamp(image.path)) == 1) {
        return Cli_Failure(Transfer_Unwritten_Dump(file, exists ? 1 : 0).c_str(), "");
    }
    // What came back, as the screen shows it under the tool's output.
    Cli_Tell_Dump(Read_Image(image.path));
    return status;
}
