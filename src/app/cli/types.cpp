// tolvane types [--json]: the Cart grid in words, a line per code.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli/commands.h"
#include "app/settings.h"
#include "rom/rom.h"

namespace {

// One type as a JSON line: its code, console, dump size in bytes and name;
// Auto Detect has no console and no size of its own (null).
void Print_Json(const char* code, std::string_view label) {
    nlohmann::json j;
    j["code"] = code;
    if (label.empty()) {
        j["console"] = nullptr;
        j["dump_size"] = nullptr;
        j["name"] = "Auto Detect (2600/7800)";
    } else {
        j["console"] = std::string(rom::console_name(rom::type_console(code)));
        j["dump_size"] = rom::type_capacity(code);
        j["name"] = std::string(label);
    }
    std::puts(j.dump().c_str());
}

void Print_Line(const char* code, std::string_view label) {
    if (label.empty()) {
        // Auto Detect: the tool finds the size and the console.
        std::printf("%-6s%-9s%-11s%s\n", code, "either", "any", "Auto Detect (2600/7800)");
        return;
    }
    const std::string console(rom::console_name(rom::type_console(code)));
    const std::string size = rom::size_text(rom::type_capacity(code));
    std::printf("%-6s%-9s%-11s%.*s\n", code, console.c_str(), size.c_str(), static_cast<int>(label.size()),
                label.data());
}

}  // namespace

int Cli_Types(const char*) {
    if (!Cli_Json) std::printf("%-6s%-9s%-11s%s\n", "CODE", "CONSOLE", "DUMP SIZE", "NAME");
    // Column by column, as the grid reads: the 2600 types, then the 7800 ones.
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 10; ++row) {
            const char* code = BankModeOp[row * 2 + col];
            if (code[0] == ' ') continue;  // the grid's empty slot
            if (Cli_Json) {
                Print_Json(code, rom::type_label(code));
            } else {
                Print_Line(code, rom::type_label(code));
            }
        }
    }
    return 0;
}
