// The DOS layer's state, private to the layer: one object, made afresh when a
// program starts (reset), so that nothing of the program before stays behind
// but the drive map the program's entry set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/listing.h"
#include "platform/fd.h"

namespace platform::dos::detail {

constexpr int kDrives = 26;
constexpr uint8_t kDriveC = 2;
// DOS keeps 0 to 4 for its devices (CON, AUX, PRN); files start at 5.
constexpr Handle kFirstFileHandle = 5;
constexpr size_t kHandleLimit = 255;

// The drive letters and where the program starts, as configure_drives and
// start_in set them.
struct DriveMap {
    std::array<std::string, kDrives> roots;  // host directory of each letter; empty for an absent drive
    bool configured = false;
    uint8_t start_drive = kDriveC;
    std::vector<std::string> start_directory;  // host names below the start drive's root
};

// A number no DOS state had before.
unsigned next_generation();

struct DosState {
    explicit DosState(DriveMap drive_map = {}) : map(std::move(drive_map)) { back_to_start(); }

    // The current drive and directory are the start directory's, every other drive's its root.
    void back_to_start() {
        for (auto& directory : directories) directory.clear();
        current_drive = map.start_drive;
        directories[current_drive] = map.start_directory;
    }

    DriveMap map;
    uint8_t current_drive = kDriveC;
    // The current directory of each drive, as host names below its root. Nothing
    // in the system changes it: the start directory is the one that is not a root.
    std::array<std::vector<std::string>, kDrives> directories;
    CriticalHandler critical = nullptr;  // the trap is off at program start
    ListingCache listings;  // the readings of the mapped directories
    std::unordered_map<std::string, KeptNames> kept_names;  // by host directory: kept_names.cpp
    std::array<Fd, kHandleLimit> handles;  // the host descriptor of each DOS handle
    // Each state's own number, which its searches carry: one begun by the
    // program before finds nothing more.
    unsigned generation = next_generation();
    // The host files set_program_path gave, by the program's name in lower case.
    std::map<std::string, std::string> program_paths;
    // How the last program that ran ended, for function 4Dh, and in words
    // when a DOS emulator ended it otherwise (kEndedInEmulator).
    ExitStatus last_exit;
    std::string last_exit_words;
    // The DOS emulator set_dos_emulator gave, and who named it; empty: the first on PATH.
    std::string dos_emulator;
    std::string dos_emulator_named_by;
};

DosState& state();

}  // namespace platform::dos::detail
