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

// "tolvane [OPTION]... send FILE".
void Command_Form_Text(char* text, const Cli_Command& command) {
    text[0] = 0;
    Str_Add_Limit(text, 80, {"tolvane ", command.options ? "[OPTION]... " : "", command.name, nullptr});
    if (command.operand) Str_Add_Limit(text, 80, {" ", command.operand, nullptr});
}

// " (send, dump, watch)": the commands that take the options of `bit`.
void Takers_Text(char* text, WORD bit) {
    text[0] = 0;
    for (BYTE i = 0; i < kCliCommandCount; ++i) {
        if ((kCliCommands[i].options & bit) == 0) continue;
        Str_Add_Limit(text, 80, {text[0] ? ", " : " (", kCliCommands[i].name, nullptr});
    }
    if (text[0]) Str_Add_Limit(text, 80, {")", nullptr});
}

void Print_Settings_Options(std::FILE* stream) {
    STRING text;
    for (const Option& option : kOptions) {
        if (option.word.form == Form_None) continue;
        Option_Form_Text(text, option.word.name, option.word.form, option.word.value);
        std::fprintf(stream, "  %-25s%s\n", text, option.word.help);
    }
}

// The options of the command line itself that `options` holds, each with the
// commands that take it when `with_takers`.
void Print_Run_Options(std::FILE* stream, WORD options, BYTE with_takers) {
    STRING text;
    STRING takers;
    for (BYTE i = 0; i < kCliRunOptionCount; ++i) {
        const Cli_Run_Option& option = kCliRunOptions[i];
        if ((options & option.bit) == 0) continue;
        Option_Form_Text(text, option.name, Form_None, option.value);
        takers[0] = 0;
        if (with_takers) Takers_Text(takers, option.bit);
        std::fprintf(stream, "  %-25s%s%s\n", text, option.help, takers);
    }
}

}  // namespace

void Cli_Print_Usage(std::FILE* stream) {
    STRING text;
    std::fprintf(stream, "Usage: %-34sopen the screen\n", "tolvane");
    for (BYTE i = 0; i < kCliCommandCount; ++i) {
        Command_Form_Text(text, kCliCommands[i]);
        std::fprintf(stream, "       %-34s%s\n", text, kCliCommands[i].summary);
    }
    Takers_Text(text, Cli_Takes_Settings);
    std::fprintf(stream, "\nOptions change the settings of TOLVANE.CFG for this run only%s:\n", text);
    Print_Settings_Options(stream);
    std::fputs("Options of the command line itself, for the commands named:\n", stream);
    Print_Run_Options(stream, 0xFFFF, 1);
    std::fprintf(stream, "  %-25s%s\n", "-h, --help", "print this text; after a command, the options it takes");
    std::fprintf(stream, "  %-25s%s\n", "--version", "print the version");
    std::fputs("\nThe transfer tool is the host file --tool or TOLVANE_TOOL names, else 7800CTRL.EXE\n"
               "in the current directory. The emulator of try is the host program --emulator or\n"
               "TOLVANE_EMULATOR names, else stella along PATH. TOLVANE.CFG is read from the current directory (without\n"
               "it the defaults hold) and never written by these commands.\n",
               stream);
}

void Cli_Print_Command_Usage(std::FILE* stream, const Cli_Command& command) {
    STRING text;
    Command_Form_Text(text, command);
    std::fprintf(stream, "Usage: %s\n  %s\n", text, command.summary);
    if (command.options & Cli_Takes_Settings) {
        std::fputs("\nOptions that change the settings of TOLVANE.CFG for this run only:\n", stream);
        Print_Settings_Options(stream);
    }
    std::fputs("\nOptions:\n", stream);
    Print_Run_Options(stream, command.options, 0);
    std::fprintf(stream, "  %-25s%s\n", "-h, --help", "print this text");
}
