#include "app/cli/usage.h"

#include <cstring>
#include <string>

#include "app/cli/commands.h"
#include "app/options.h"
#include "system/strings.h"

namespace {

// Help and usage fit a terminal of 80 columns.
constexpr size_t kWidth = 80;
// Where an option's help starts, and a command's summary.
constexpr size_t kOptionHelpColumn = 28;
constexpr size_t kSummaryColumn = 41;

// `left` from column `indent`, then `help` from column `column`, broken at
// blanks so that no line passes the width; its continuations start at
// `column`. A `left` that reaches the column puts the help on the next line.
void Print_Row(std::FILE* stream, size_t indent, const char* left, size_t column, const char* help) {
    std::string line(indent, ' ');
    line += left;
    if (left[0] != 0 && line.size() + 1 > column) {
        std::fprintf(stream, "%s\n", line.c_str());
        line.clear();
    }
    line.resize(column, ' ');
    const std::string text = help;
    size_t at = 0;
    bool first_word = true;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!first_word && line.size() + 1 + word.size() > kWidth) {
            std::fprintf(stream, "%s\n", line.c_str());
            line.assign(column, ' ');
            first_word = true;
        }
        if (!first_word) line += ' ';
        line += word;
        first_word = false;
        at = end + 1;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    std::fprintf(stream, "%s\n", line.c_str());
}

// A paragraph from the first column.
void Print_Paragraph(std::FILE* stream, const char* text) { Print_Row(stream, 0, "", 0, text); }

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

// " (send, dump, watch)": the commands that take the options of `bits`.
void Takers_Text(char* text, WORD bits) {
    text[0] = 0;
    for (BYTE i = 0; i < kCliCommandCount; ++i) {
        if ((kCliCommands[i].options & bits) == 0) continue;
        Str_Add_Limit(text, 120, {text[0] ? ", " : " (", kCliCommands[i].name, nullptr});
    }
    if (text[0]) Str_Add_Limit(text, 120, {")", nullptr});
}

// The settings' options that `options` takes, each with the commands that
// take it when `with_takers`.
void Print_Settings_Options(std::FILE* stream, WORD options, BYTE with_takers) {
    STRING text;
    char takers[128];
    for (const Option& option : kOptions) {
        if (option.word.form == Form_None || (Cli_Setting_Bits(option.word) & options) == 0) continue;
        Option_Form_Text(text, option.word.name, option.word.form, option.word.value);
        takers[0] = 0;
        if (with_takers) Takers_Text(takers, Cli_Setting_Bits(option.word));
        Print_Row(stream, 2, text, kOptionHelpColumn, (std::string(option.word.help) + takers).c_str());
    }
}

// The options of the command line itself that `options` holds, each with the
// commands that take it when `with_takers`.
void Print_Run_Options(std::FILE* stream, WORD options, BYTE with_takers) {
    STRING text;
    char takers[128];
    for (BYTE i = 0; i < kCliRunOptionCount; ++i) {
        const Cli_Run_Option& option = kCliRunOptions[i];
        if ((options & option.bit) == 0) continue;
        Option_Form_Text(text, option.name, Form_None, option.value);
        takers[0] = 0;
        if (with_takers) Takers_Text(takers, option.bit);
        Print_Row(stream, 2, text, kOptionHelpColumn, (std::string(option.help) + takers).c_str());
    }
}

}  // namespace

void Cli_Print_Usage(std::FILE* stream) {
    STRING text;
    Print_Row(stream, 0, "Usage: tolvane", kSummaryColumn, "open the screen");
    for (BYTE i = 0; i < kCliCommandCount; ++i) {
        Command_Form_Text(text, kCliCommands[i]);
        Print_Row(stream, 7, text, kSummaryColumn, kCliCommands[i].summary);
    }
    std::fputs("\n", stream);
    Print_Paragraph(stream,
                    "Options that change the settings of TOLVANE.CFG for this run only, each with the commands "
                    "that take it:");
    Print_Settings_Options(stream, Cli_Takes_Settings, 1);
    std::fputs("Options of the command line itself:\n", stream);
    Print_Run_Options(stream, 0xFFFF, 1);
    Print_Row(stream, 2, "-h, --help", kOptionHelpColumn, "print this text; after a command, the options it takes");
    Print_Row(stream, 2, "--version", kOptionHelpColumn, "print the version");
    std::fputs("\n", stream);
    Print_Paragraph(stream,
                    "The transfer tool is the host file --tool or TOLVANE_TOOL names, else 7800CTRL.EXE in the "
                    "current directory; a DOS program runs under the DOS emulator --dos or TOLVANE_DOS names, else "
                    "the first of dosemu, dosbox-x and dosbox along PATH. The emulator of try is the host program --emulator or TOLVANE_EMULATOR "
                    "names, else stella along PATH. TOLVANE.CFG is read from the current directory (without it "
                    "the defaults hold) and never written by these commands.");
}

void Cli_Print_Command_Usage(std::FILE* stream, const Cli_Command& command) {
    STRING text;
    Command_Form_Text(text, command);
    std::fprintf(stream, "Usage: %s\n", text);
    Print_Row(stream, 2, "", 2, command.summary);
    if (command.options & Cli_Takes_Settings) {
        std::fputs("\n", stream);
        Print_Paragraph(stream, "Options that change the settings of TOLVANE.CFG for this run only:");
        Print_Settings_Options(stream, command.options, 0);
    }
    std::fputs("\nOptions:\n", stream);
    Print_Run_Options(stream, command.options, 0);
    Print_Row(stream, 2, "-h, --help", kOptionHelpColumn, "print this text");
}
