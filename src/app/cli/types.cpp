// tolvane types: the Cart grid in words, a line per code.
#include <cstdio>
#include <string>

#include "app/cli/commands.h"
#include "rom/cart_types.h"
#include "rom/rom.h"

int Cli_Types(const char*) {
    std::printf("%-6s%-9s%-11s%s\n", "CODE", "CONSOLE", "DUMP SIZE", "NAME");
    // Column by column, as the grid reads: the 2600 types, then the 7800 ones.
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 10; ++row) {
            const rom::CartType* type = rom::cart_type_at(col, row);
            if (type == nullptr) continue;  // the grid's empty slot
            // Auto Detect: the tool finds the size and the console.
            const std::string console = type->console == rom::Console::unknown ? "either" : std::string(rom::console_name(type->console));
            const std::string size = type->dump_size == 0 ? "any" : rom::size_text(type->dump_size);
            std::printf("%-6s%-9s%-11s%s\n", type->code, console.c_str(), size.c_str(), type->label);
        }
    }
    return 0;
}
