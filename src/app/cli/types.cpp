// tolvane types: the Cart grid in words, a line per code.
#include <cstdio>
#include <string>

#include "app/cli/commands.h"
#include "app/settings.h"
#include "rom/rom.h"

int Cli_Types(const char*) {
    std::printf("%-6s%-9s%-11s%s\n", "CODE", "CONSOLE", "DUMP SIZE", "NAME");
    // Column by column, as the grid reads: the 2600 types, then the 7800 ones.
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 10; ++row) {
            const char* code = BankModeOp[row * 2 + col];
            if (code[0] == ' ') continue;  // the grid's empty slot
            const std::string_view label = rom::type_label(code);
            if (label.empty()) {
                // Auto Detect: the tool finds the size and the console.
                std::printf("%-6s%-9s%-11s%s\n", code, "either", "any", "Auto Detect (2600/7800)");
                continue;
            }
            const std::string console(rom::console_name(rom::type_console(code)));
            const std::string size = rom::size_text(rom::type_capacity(code));
            std::printf("%-6s%-9s%-11s%.*s\n", code, console.c_str(), size.c_str(), static_cast<int>(label.size()),
                        label.data());
        }
    }
    return 0;
}
