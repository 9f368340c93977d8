// Tolvane's entry: check the drive map and the terminal before touching
// anything, then hand the terminal to the emulated PC and run the front end.
// With arguments it runs the command line instead and never touches the terminal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/cli.h"
#include "app/mainloop.h"
#include "app/transfer.h"
#include "dialogs/emulator.h"
#include "platform/dos/dos.h"
#include "platform/runtime.h"
#include "platform/terminal/terminal_host.h"
#include "system/launch.h"

int main(int argc, char** argv) {
    platform::set_allocator_policy();
    std::string error;
    const char* map = std::getenv("TOLVANE_DRIVES");
    // TOLVANE.CFG (and the tool, unless TOLVANE_TOOL names it) is looked for
    // where Tolvane was started, so the start directory is the current
    // directory, on whichever drive holds it.
    platform::dos::Outcome drives = platform::dos::configure_drives(map);
    if (drives.ok()) drives = platform::dos::start_here();
    if (!drives.ok()) {
        std::fprintf(stderr, "tolvane: %s%s\n", map ? "TOLVANE_DRIVES: " : "", drives.words.c_str());
        return 1;
    }
    // The tool may live anywhere, under any name, for the screen and the command line alike.
    if (const char* tool = std::getenv("TOLVANE_TOOL")) Transfer_Tool_At(tool, "TOLVANE_TOOL");
    if (const char* dos = std::getenv("TOLVANE_DOS")) Exec_Dos_Emulator(dos, "TOLVANE_DOS");
    if (const char* emulator = std::getenv("TOLVANE_EMULATOR")) Emulator_At(emulator, "TOLVANE_EMULATOR");
    if (argc > 1) return Cli_Main(argc, argv);
    std::unique_ptr<platform::Host> terminal = platform::terminal::start(error);
    if (!terminal) {
        std::fprintf(stderr, "tolvane: %s\n", error.c_str());
        return 1;
    }
    platform::install_host(std::move(terminal));
    const int status = Ctrl_Main();
    platform::install_host(nullptr);  // gives the terminal back
    return status;
}
