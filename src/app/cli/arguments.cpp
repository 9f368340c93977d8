#include "app/cli/arguments.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "app/cli/report.h"
#include "app/cli/usage.h"
#include "app/mainloop.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/version.h"
#include "platform/ascii.h"
#include "rom/cart_types.h"
#include "system/strings.h"

const Cli_Command* Cli_Chosen = nullptr;
const char* Cli_Operand = nullptr;

namespace {

// Holds argv's own pointers, not copies, so argv must outlive the commands that read them.
std::vector<const char*> Operands;

// The options given, in order, with the Cli_Takes bit of each, held to the
// command once it is known (an option may come before the command word).
struct Given_Option {
    const char* arg;
    WORD bit;
};
std::vector<Given_Option> Given_Options;

// What the options gave, by Option_Id: -1 where an option was not given, else
// the flag's value, the type's place in the table of types or the port's number; a
// hexadecimal field keeps its digits, ready for the setting.
int Given[Opt_Count];
// Meaningful only where Given holds 1 for the same id.
STRING Given_Hex[Opt_Count];

void Reset() {
    Cli_Chosen = nullptr;
    Cli_Operand = nullptr;
    Operands.clear();
    Given_Options.clear();
    for (BYTE i = 0; i < kCliRunOptionCount; ++i) {
        if (kCliRunOptions[i].flag) *kCliRunOptions[i].flag = 0;
        if (kCliRunOptions[i].text) *kCliRunOptions[i].text = nullptr;
    }
    for (int& given : Given) given = -1;
    for (STRING& text : Given_Hex) text[0] = 0;
}

// Up to `digits` hexadecimal digits, taken as the screen takes a typed field:
// leading zeros for a short value, upper case.
BYTE Take_Hex_Value(char* setting, const char* value, BYTE digits) {
    const size_t length = std::strlen(value);
    // The length is limited before the copy, so a long argument cannot overrun the STRING.
    if (length == 0 || length > digits) return 0;
    STRING text;
    Str_Copy(text, value);
    if (Check_Hex_String(text) == 0) return 0;
    // With four digits, "3f" becomes "003F". The setting is written last, so a refused value
    // leaves it as it was.
    Str_Complement(text, digits);
    Str_Upper(text);
    Str_Copy(setting, text);
    return 1;
}

// The place of a code in the table of types, in either case; -1 for none.
int Type_Entry(const char* code) {
    const std::span<const rom::CartType> types = rom::cart_types();
    for (size_t entry = 0; entry < types.size(); ++entry) {
        if (platform::ascii_same_without_case(code, types[entry].code)) return static_cast<int>(entry);
    }
    return -1;
}

// "--NAME" alone, or with "no-" after the dashes.
BYTE Is_Option(const char* arg, const char* prefix, const char* name) {
    if (arg[0] != '-' || arg[1] != '-') return 0;
    const size_t p = std::strlen(prefix);
    // The rest must equal the name to its end, so abbreviations and "--name=1" do not match.
    return std::strncmp(arg + 2, prefix, p) == 0 && std::strcmp(arg + 2 + p, name) == 0 ? 1 : 0;
}

// An option with a value: "--port 2" or "--port=2". Returns the value, or
// null when this argument is another option; `at` moves past what it used.
const char* Option_Value(int argc, char** argv, int& at, const char* name, BYTE& missing) {
    const char* arg = argv[at];
    const size_t n = std::strlen(name);
    if (arg[0] != '-' || arg[1] != '-' || std::strncmp(arg + 2, name, n) != 0) return nullptr;
    // A matching start is not enough: for "port", the argument "--portal" has 'a' where '=' or the
    // end must be, and is left for another option. "--port=" yields an empty value, not a missing
    // one, and the value's own check judges it.
    if (arg[2 + n] == '=') return arg + 2 + n + 1;
    if (arg[2 + n] != 0) return nullptr;
    // Null also means "another option", so this flag tells the caller that the name matched but
    // the arguments ran out.
    if (at + 1 >= argc) {
        missing = 1;
        return nullptr;
    }
    // The next argument is taken whatever it looks like: in "--port --json" the value is "--json".
    return argv[++at];
}

// The line of a bad value: "--port: not 1, 2 or 3: 4".
int Bad_Value(const Option& option, const char* expected, const char* value) {
    STRING what = "";
    // The value is passed on separately, so the limit of 80 never cuts it short.
    Str_Add_Limit(what, 80, {"--", option.word.name, ": not ", expected, ": ", nullptr});
    return Cli_Usage_Error(what, value);
}

// Takes the value of a setting's option; returns Cli_Go_On or a status.
int Take_Value(Option_Id id, const char* value) {
    const Option& option = kOptions[id];
    switch (option.word.form) {
    case Form_Choice: {
        STRING words[2];
        for (BYTE i = 0; i < 2; ++i) Cli_Choice_Word(words[i], option.texts[i]);
        for (BYTE i = 0; i < 2; ++i) {
            if (platform::ascii_same_without_case(value, words[i])) Given[id] = i;
        }
        if (Given[id] >= 0) return Cli_Go_On;
        STRING expected = "";
        Str_Add_Limit(expected, 80, {words[0], " or ", words[1], nullptr});
        return Bad_Value(option, expected, value);
    }
    case Form_Type: {
        // "auto" is the grid's own Auto Detect (2600/7800).
        Given[id] = Type_Entry(platform::ascii_same_without_case(value, "auto") ? "TEST" : value);
        if (Given[id] >= 0) return Cli_Go_On;
        STRING what = "";
        Str_Add_Limit(what, 80, {"--", option.word.name, ": not a cartridge type code: ", nullptr});
        Cli_Say(what, value);
        // Column by column, as the grid reads.
        char codes[128] = "";
        for (BYTE col = 0; col < 2; ++col) {
            for (BYTE row = 0; row < 10; ++row) {
                if (const rom::CartType* type = rom::cart_type_at(col, row)) Str_Add_Limit(codes, 127, {" ", type->code, nullptr});
            }
        }
        return Cli_Usage_Error("the codes are", codes);
    }
    case Form_Port:
        if (std::strlen(value) != 1 || value[0] < '1' || value[0] > '3') return Bad_Value(option, "1, 2 or 3", value);
        Given[id] = value[0] - '0';
        return Cli_Go_On;
    case Form_Hex: {
        if (Take_Hex_Value(Given_Hex[id], value, option.hex_digits) == 1) {
            Given[id] = 1;
            return Cli_Go_On;
        }
        const char* const counts[] = {"", "one", "one or two", "one to three", "one to four"};
        STRING expected = "";
        Str_Add_Limit(expected, 80, {counts[option.hex_digits], " hexadecimal digits", nullptr});
        return Bad_Value(option, expected, value);
    }
    default: return Cli_Go_On;
    }
}

// Reads one option at `at`; returns Cli_Go_On or a status to end with.
int Parse_Option(int argc, char** argv, int& at, WORD& bit) {
    const char* arg = argv[at];
    BYTE missing = 0;
    for (BYTE i = 0; i < kCliRunOptionCount; ++i) {
        const Cli_Run_Option& option = kCliRunOptions[i];
        bit = option.bit;
        if (option.flag != nullptr && Is_Option(arg, "", option.name)) {
            *option.flag = 1;
            return Cli_Go_On;
        }
        if (option.text == nullptr) continue;
        if (const char* value = Option_Value(argc, argv, at, option.name, missing)) {
            *option.text = value;
            return Cli_Go_On;
        }
        if (missing) return Cli_Usage_Error("a value is missing after ", arg);
    }
    for (BYTE id = 0; id < Opt_Count; ++id) {
        const Option_Word& word = kOptions[id].word;
        if (word.form == Form_None) continue;
        bit = Cli_Setting_Bits(word);
        if (word.form == Form_Switch) {
            if (Is_Option(arg, "", word.name)) Given[id] = 1;
            else if (Is_Option(arg, "no-", word.name)) Given[id] = 0;
            else continue;
            return Cli_Go_On;
        }
        if (const char* value = Option_Value(argc, argv, at, word.name, missing)) {
            return Take_Value(static_cast<Option_Id>(id), value);
        }
        if (missing) return Cli_Usage_Error("a value is missing after ", arg);
    }
    return Cli_Usage_Error("unknown option ", arg);
}

// A form of another command ("watch --try") is never typed as one word.
const Cli_Command* Command_Named(const char* name) {
    if (std::strchr(name, ' ') != nullptr) return nullptr;
    for (BYTE i = 0; i < kCliCommandCount; ++i) {
        if (std::strcmp(name, kCliCommands[i].name) == 0) return &kCliCommands[i];
    }
    return nullptr;
}

// The command the word makes with the options given: watch with --try is
// watch --try, a command of its own.
const Cli_Command* Command_Meant(const Cli_Command* command) {
    if (command == nullptr || command->run != Cli_Watch || Cli_Watch_Tries == 0) return command;
    for (BYTE i = 0; i < kCliCommandCount; ++i) {
        if (kCliCommands[i].run == Cli_Watch_Try) return &kCliCommands[i];
    }
    return command;
}

// Reads one option at `at` and notes it for the command's check.
int Take_Option(int argc, char** argv, int& at) {
    const char* arg = argv[at];
    WORD bit = 0;
    const int status = Parse_Option(argc, argv, at, bit);
    if (status == Cli_Go_On) Given_Options.push_back({arg, bit});
    return status;
}

// The first option given that the chosen command does not take, refused by name.
int Check_Options_Taken() {
    for (const Given_Option& given : Given_Options) {
        if (((Cli_Chosen->options | Cli_Chosen->form) & given.bit) != 0) continue;
        STRING option = "";
        Str_Add_Limit(option, 80, {given.arg, nullptr});
        if (char* equals = std::strchr(option, '=')) *equals = 0;
        STRING detail = "";
        Str_Add_Limit(detail, 80, {" is not an option of ", Cli_Chosen->name, nullptr});
        return Cli_Usage_Error(option, detail);
    }
    return Cli_Go_On;
}

// --help: the usage of the command chosen or named after it, else the whole
// usage. --try makes a watch watch --try before the command word or after
// it, and after --help too; past "--" it is a file's name.
int Print_Help(int argc, char** argv, int at) {
    const Cli_Command* command = Cli_Chosen;
    for (int next = 1; next < argc && std::strcmp(argv[next], "--") != 0; ++next) {
        if (std::strcmp(argv[next], "--try") == 0) Cli_Watch_Tries = 1;
        else if (command == nullptr && next > at && argv[next][0] != '-') command = Command_Named(argv[next]);
    }
    command = Command_Meant(command);
    if (command != nullptr) {
        Cli_Print_Command_Usage(stdout, *command);
    } else {
        Cli_Print_Usage(stdout);
    }
    return 0;
}

}  // namespace

WORD Cli_Setting_Bits(const Option_Word& word) {
    return static_cast<WORD>(((word.changes & Changes_Send) ? Cli_Takes_Send_Settings : 0) |
                             ((word.changes & Changes_Dump) ? Cli_Takes_Dump_Settings : 0));
}

void Cli_Choice_Word(char* word, const char* text) {
    BYTE n = 0;
    for (const char* c = text; *c != 0; ++c) {
        if (*c != ' ') word[n++] = static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
    }
    word[n] = 0;
}

int Cli_Parse(int argc, char** argv) {
    Reset();
    BYTE options_end = 0;
    for (int at = 1; at < argc; ++at) {
        const char* arg = argv[at];
        if (!options_end && std::strcmp(arg, "--") == 0) {
            options_end = 1;
            continue;
        }
        if (!options_end && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            return Print_Help(argc, argv, at);
        }
        if (!options_end && std::strcmp(arg, "--version") == 0) {
            std::printf("Tolvane %s\n", Version);
            return 0;
        }
        if (!options_end && arg[0] == '-' && arg[1] != 0) {
            const int status = Take_Option(argc, argv, at);
            if (status != Cli_Go_On) return status;
            continue;
        }
        if (Cli_Chosen == nullptr) {
            // Which form it is (watch --try) waits for every option: --try may follow.
            Cli_Chosen = Command_Named(arg);
            if (Cli_Chosen == nullptr) return Cli_Usage_Error("unknown command ", arg);
        } else if (Cli_Chosen->operand != nullptr && (Cli_Operand == nullptr || Cli_Chosen->many)) {
            if (Cli_Operand == nullptr) Cli_Operand = arg;
            Operands.push_back(arg);
        } else {
            return Cli_Usage_Error("one operand too many: ", arg);
        }
    }
    if (Cli_Chosen == nullptr) return Cli_Usage_Error("no command given", "");
    Cli_Chosen = Command_Meant(Cli_Chosen);
    if (const int status = Check_Options_Taken(); status != Cli_Go_On) return status;
    if (Cli_Operand == nullptr && Cli_Chosen->operand != nullptr) return Cli_Usage_Error(Cli_Chosen->operand_missing, "");
    return Cli_Go_On;
}

// Answers 1 for an empty list so that the caller's loop runs an operand-less command once, with
// the null that Cli_Operand_At then returns. Otherwise the index must be below this count.
int Cli_Operand_Count() { return Operands.empty() ? 1 : static_cast<int>(Operands.size()); }

const char* Cli_Operand_At(int index) { return Operands.empty() ? nullptr : Operands[static_cast<size_t>(index)]; }

BYTE Cli_Options_Given() {
    for (const int given : Given) {
        if (given >= 0) return 1;
    }
    return 0;
}

int Cli_Apply_Options() {
    if (Given[Opt_DevOS] == 1 && DevOS1 == 0) {
        DevOS1 = 1;
        Devos_Lock();
    } else if (Given[Opt_DevOS] == 0) {
        DevOS1 = 0;
    }
    // What Dev OS locks may be given only as it leaves it: a flag at its first value.
    if (DevOS1 == 1) {
        for (const Option& option : kOptions) {
            const Option_Id id = static_cast<Option_Id>(&option - kOptions);
            if (option.devos_locks == 0 || Given[id] < 0 || (option.value != nullptr && Given[id] == 0)) continue;
            STRING text = "";
            if (option.word.form == Form_Choice) {
                STRING word;
                Cli_Choice_Word(word, option.texts[Given[id]]);
                Str_Add_Limit(text, 80, {"--", option.word.name, " ", word, nullptr});
            } else {
                Str_Add_Limit(text, 80, {"--", option.word.name, nullptr});
            }
            return Cli_Usage_Error(text, ": locked while Dev OS is on");
        }
    }
    const int type = Given[Opt_Cart];
    if (type >= 0) {
        const rom::CartType& chosen = rom::cart_types()[static_cast<size_t>(type)];
        if (Bank_Mode_Available(chosen.col, chosen.row) == 0) {
            return Cli_Usage_Error(chosen.code, ": not available while Dev OS is on");
        }
        BankCol = chosen.col;
        BankRow = chosen.row;
    }
    if (Given[Opt_LPT] >= 0) LPT = static_cast<BYTE>(Given[Opt_LPT]);
    for (const Option& option : kOptions) {
        const Option_Id id = static_cast<Option_Id>(&option - kOptions);
        if (Given[id] < 0 || id == Opt_DevOS) continue;
        if (option.word.form == Form_Switch || option.word.form == Form_Choice) *option.value = static_cast<BYTE>(Given[id]);
        if (option.word.form == Form_Hex) Str_Copy(option.hex_value, Given_Hex[id]);
    }
    // The screen takes the code when it draws the selection.
    Str_Copy(BankModeName, Bank_Mode_Code(BankCol, BankRow));
    return Cli_Go_On;
}
