// DOS programs under a DOS emulator, private to the layer: what a DOS program
// is and the table of emulators (dos_emulators.cpp), the private tree a run
// stands on (dos_stage.cpp), the run (dos_run.cpp) and its output followed
// while the emulator runs (dos_follow.cpp).
//
// The emulator never sees the user's folders. Each run gets a tree of its own
// holding, for each drive of the map, only the directories and files the tail
// names under the tail's own 8.3 names, and the tool under its name in the
// current directory's place: there is nothing for the emulator to alias, so a
// DOS path opens the host file Tolvane meant even where long names collide. A
// launcher of ours (launcher/tvlaunch.asm) starts the tool with its exact tail;
// a file the tool writes is put at the host path named once the run is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"

namespace platform::dos {
class HostProgram;
}

namespace platform::dos::detail {

// TVLAUNCH.COM, assembled at build time.
extern const unsigned char kLauncher[];
extern const std::size_t kLauncher_size;

// An MZ executable that is no Windows program, or a file named .COM; whether
// it may be executed does not matter (a tool copied from DOS media has no such bit).
bool is_dos_program(const std::string& host_path);

// What an emulator's row is handed: the drives of the run's tree under their
// letters, the launcher's own drive, where the tool starts, the port.
struct EmulatorSetup {
    std::vector<std::pair<char, std::string>> drives;  // letter, host directory of its root
    char control_letter = 'Y';
    std::string control_dir;        // the host directory of the launcher's drive
    char current_letter = 'C';
    std::string current_directory;  // below the root, as DOS names it: "\\TOOLS", "\\"
    uint8_t port = 1;               // LPT1 to LPT3
    std::string home;               // a home of the run's own, for an emulator's own files
};

// What a row answers: the arguments after the emulator's command, variables
// for its environment, and files it reads, written into the launcher's drive.
struct EmulatorStart {
    std::vector<std::string> args;
    Environment environment;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
};

// One way of starting a DOS emulator: adding an emulator is one row.
struct EmulatorRow {
    const char* name;     // its command, looked for on PATH, and its name in what Tolvane says
    bool port_passes;     // LPT1 to LPT3 reach the host's port
    bool in_terminal;     // runs in the terminal: the program's output and the keys typed go through it
    bool utf8_names;      // reads host names as UTF-8; else as DOS's own bytes
    EmulatorStart (*start)(const EmulatorSetup& setup);
};
// The row of an emulator's command by the name of its file ("dosbox-x",
// "/opt/bin/dosbox"); null when it is none of the table's.
const EmulatorRow* emulator_row_for(std::string_view command);

// The emulator a run takes: the one set_dos_emulator named, else the first
// row's command on PATH. The outcome's words say why there is none.
struct Emulator {
    const EmulatorRow* row = nullptr;
    std::string path;
};
Outcome find_emulator(Emulator& out);

// The host's base address of LPT1 to LPT3: the kernel's parport0 to 2 where
// they are, else the PC's usual 378h, 278h, 3BCh.
unsigned port_base(uint8_t port);

// Waits for a headless emulator to end, its program's output followed from
// OUTPUT.LOG of the launcher's directory onto the active page, or with
// `attached` onto the caller's standard output. True when it ended the
// emulator itself on a request to stop: Ctrl+C on the screen, or a stop the
// session asked for (termination_requested).
bool follow_emulator(HostProgram& emulator, const std::string& control_dir, bool attached);

// Runs the DOS program at `program_path` under the emulator, as exec runs a
// host program: its output on the active page, or with `attached` on the
// caller's standard output; how it ended goes to exit_status().
Outcome run_dos_program(const std::string& program_path, std::string_view program_name, const char* tail,
                        const DosRun& dos, bool attached);

}  // namespace platform::dos::detail
