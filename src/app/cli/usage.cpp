#include "app/cli/usage.h"

#include "app/cli/commands.h"
#include "app/options.h"
#include "system/strings.h"

namespace {

// "--fast, --no-fast", "--port 1|2|3": an option as the usage shows it.
void Option_Form_Text(char* text, const char* name, Option_Form form, const char* value) {
    text[0] = 0;
    if (form == Form_Switch) {
        Str_Add_Limit(text, 80, {"--", name, ", --no-", name, nullptr});
    } else {
        Str_Add_Limit(text, 80, {"--", name, value ? " " : "", value ? value : "", nullptr});
    }
}

}  // namespace

void Cli_Print_Usage(std::FILE* stream) {
    STRING text;
    std::fprintf(stream, "Usage: %-34sopen the screen\n", "tolvane");
    for (BYTE i = 0; i < kCliCommandCount; ++i) {
        const Cli_Command& command = kCliCommands[i];
        text[0] = 0;
        Str_Add_Limit(text, 80, {"tolvane ", command.takes_options ? "[OPTION]... " : "", command.name, nullptr});
        if (command.operand) Str_Add_Limit(text, 80, {" ", command.operand, nullptr});
        std::fprintf(stream, "       %-34s%s\n", text, command.summary);
    }
    std::fputs("\nOptions change the settings of TOLVANE.CFG for this run only:\n", stream);
    for (const Option& option : kOptions) {
        if (option.word.form == Form_None) continue;
        Option_Form_Text(text, option.word.name, option.word.form, option.word.value);
        std::fprintf(stream, "  %-25s%s\n", text, option.word.help);
    }
    for (BYTE i = 0; i < kCliRunOptionCount; ++i) {
        Option_Form_Text(text, kCliRunOptions[i].name, Form_None, kCliRunOptions[i].value);
        std::fprintf(stream, "  %-25s%s\n", text, kCliRunOptions[i].help);
    }
    std::fprintf(stream, "  %-25s%s\n", "--help", "print this text");
    std::fprintf(stream, "  %-25s%s\n", "--version", "print the version");
    std::fputs("\nThe transfer tool is the host file --tool or TOLVANE_TOOL names, else 7800CTRL.EXE\n"
               "in the current directory. The emulator of try is the host program --emulator or\n"
               "TOLVANE_EMULATOR names, else stella along PATH. TOLVANE.CFG is read from the current directory (without\n"
               "it the defaults hold) and never written by these commands.\n",
               stream);
}
