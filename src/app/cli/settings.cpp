// tolvane settings [--json]: the settings in force, from TOLVANE.CFG in the
// current directory or the defaults, with the options of this run laid over
// them, by the screen's own labels (or, in JSON, by the options' names).
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/cli/tool.h"
#include "app/options.h"
#include "app/settings.h"
#include "dialogs/selector.h"
#include "rom/rom.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/strings.h"

namespace {

// A value text as the screen shows it, without its padding: "  NO " is "NO".
void Trimmed(char* dest, const char* text) {
    while (*text == ' ') ++text;
    Str_Left(dest, text, 80);
    for (BYTE n = Str_Len(dest); n > 0 && dest[n - 1] == ' '; --n) dest[n - 1] = 0;
}

// "264K  4K Game (2600)".
void Type_Text(char* dest, WORD size) {
    const rom::CartType* type = rom::cart_type(Bank_Mode_Code(BankCol, BankRow));
    if (type == nullptr) {
        std::snprintf(dest, size, "(the empty slot)");
    } else if (type->console == rom::Console::unknown) {
        std::snprintf(dest, size, "%s  %s", type->code, type->label);
    } else {
        const std::string_view console = rom::console_name(type->console);
        std::snprintf(dest, size, "%s  %s (%.*s)", type->code, type->label, static_cast<int>(console.size()),
                      console.data());
    }
}

// Whether the settings file is there and opens, as Load_Config reads it.
BYTE Config_Readable() {
    if (Check_File("TOLVANE.CFG") != 1) return 0;
    Error = 0;
    const WORD handle = File_Open("TOLVANE.CFG", 0);
    if (handle == 0 || Error != 0) return 0;
    File_Close(handle);
    return 1;
}

// A value from the settings file may hold control bytes: they are shown, not sent.
void Print_Line(const char* label, const char* value) {
    std::printf("%-22s", label);
    Cli_Print_Shown(stdout, value);
    std::fputs("\n", stdout);
}

// The settings as one JSON object: each by its option's name, with the value
// as the command line takes it, and where they came from.
void Print_Json(const char* dir, const char* host_dir, BYTE from_file) {
    nlohmann::json j;
    j["directory"] = dir;
    j["host_directory"] = host_dir;
    j["from_file"] = from_file == 1;
    j["options_given"] = Cli_Options_Given() == 1;
    for (const Option& option : kOptions) {
        STRING word;
        switch (option.word.form) {
        case Form_Switch: j[option.word.name] = *option.value == 1; break;
        case Form_Choice:
            Cli_Choice_Word(word, option.texts[*option.value]);
            j[option.word.name] = word;
            break;
        case Form_Hex: j[option.word.name] = option.hex_value; break;
        case Form_Port: j[option.word.name] = LPT; break;
        case Form_Type: {
            const char* code = BankModeOp[BankRow * 2 + BankCol];
            j[option.word.name] = code[0] == ' ' ? nlohmann::json() : nlohmann::json(code);
            break;
        }
        default: break;
        }
    }
    char path[4 * 81];
    Disk_Host_Text(path, sizeof path, Path);
    j["selector_path"] = path;
    j["command_line_shown"] = CommandLine == 1;
    // A name need not be UTF-8: what is not comes out as U+FFFD, never as a throw.
    std::puts(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace

int Cli_Settings(const char*) {
    STRING dir;
    Get_Dir(dir);
    char host_dir[4096];
    Disk_Host_Path(host_dir, sizeof host_dir, dir);
    const BYTE from_file = Config_Readable();
    if (const int status = Cli_Take_Settings(); status != Cli_Go_On) return status;
    if (Cli_Json) {
        char shown_dir[4 * 81];
        Disk_Host_Text(shown_dir, sizeof shown_dir, dir);
        Print_Json(shown_dir, host_dir, from_file);
        return 0;
    }

    // A TOLVANE.CFG that is no file is there all the same: the line below says what it is.
    const bool unlisted = Settings_File_Kind()[0] != 0;
    std::fputs(from_file ? "From TOLVANE.CFG in " : unlisted ? "The defaults in " : "The defaults: no TOLVANE.CFG to read in ",
               stdout);
    Cli_Print_Host_Text(stdout, dir);
    std::fputs(" (", stdout);
    Cli_Print_Shown(stdout, host_dir);
    std::printf(")%s\n", Cli_Options_Given() ? ", with the options given" : "");
    if (unlisted) {
        std::printf("TOLVANE.CFG is %s, not a file: the screen leaves it alone and saves no settings\n", Settings_File_Kind());
    }
    if (Settings_File_Damaged() == 1) {
        std::puts("TOLVANE.CFG does not have its layout: the screen's next save keeps it as TOLVANE.BAK");
    }
    for (const Option& option : kOptions) {
        char value[120];
        switch (option.word.form) {
        case Form_Switch:
        case Form_Choice: Trimmed(value, option.texts[*option.value]); break;
        case Form_Hex: Str_Copy(value, option.hex_value); break;
        case Form_Port: std::snprintf(value, sizeof value, "LPT%d", LPT); break;
        case Form_Type: Type_Text(value, sizeof value); break;
        default: continue;
        }
        Print_Line(option.label, value);
    }
    char path[4 * 81];
    Disk_Host_Text(path, sizeof path, Path);
    Print_Line("Selector path", path);
    Print_Line(kOptions[Opt_Echo].label, CommandLine == 1 ? "shown" : "not shown");
    return 0;
}
