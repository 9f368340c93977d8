// The DOS emulators a DOS program runs under, one row each: how the drives are
// mounted, how the launcher is started with its control directory, how the
// program's output comes back (a file the launcher fills, or the terminal the
// emulator runs in), and how the port is passed through. The exit status
// always comes back in the launcher's status file.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ascii.h"
#include "platform/dos/dos_emulator.h"
#include "platform/dos/exec.h"
#include "platform/dos/host_exec.h"
#include "platform/dos/state.h"
#include "platform/fd.h"

namespace platform::dos {

namespace detail {

namespace {

// A Windows program begins as a DOS one does, with a stub for DOS, but its
// header's 32-bit offset at 3Ch points to "PE\0\0": the host runs it (binfmt,
// wine), and a DOS emulator would run only the stub.
bool is_windows_program(int fd, const std::array<unsigned char, 64>& header) {
    const uint32_t offset = static_cast<uint32_t>(header[0x3C]) | static_cast<uint32_t>(header[0x3D]) << 8 |
                            static_cast<uint32_t>(header[0x3E]) << 16 | static_cast<uint32_t>(header[0x3F]) << 24;
    char mark[4] = {};
    return ::pread(fd, mark, sizeof mark, static_cast<off_t>(offset)) == 4 && std::memcmp(mark, "PE\0\0", 4) == 0;
}

}  // namespace

bool is_dos_program(const std::string& host_path) {
    std::array<unsigned char, 64> header{};
    const Fd fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const ssize_t got = fd.valid() ? retry_on_signal([&] { return ::read(fd.get(), header.data(), header.size()); }) : -1;
    // DOS's loader takes either order of the two letters.
    const bool mz = got >= 2 && ((header[0] == 'M' && header[1] == 'Z') || (header[0] == 'Z' && header[1] == 'M'));
    if (mz && got == static_cast<ssize_t>(header.size()) && is_windows_program(fd.get(), header)) return false;
    if (mz) return true;
    const size_t slash = host_path.rfind('/');
    const std::string_view name = std::string_view(host_path).substr(slash == std::string::npos ? 0 : slash + 1);
    return name.size() > 4 && ascii_same_without_case(name.substr(name.size() - 4), ".com");
}

unsigned port_base(uint8_t port) {
    constexpr std::array<unsigned, 3> kUsual = {0x378, 0x278, 0x3BC};
    const unsigned index = port >= 1 && port <= 3 ? port - 1u : 0u;
    std::ifstream in("/proc/sys/dev/parport/parport" + std::to_string(index) + "/base-addr");
    unsigned base = 0;
    if (in >> base && base != 0) return base;
    return kUsual[index];
}

}  // namespace detail

namespace {

using detail::EmulatorSetup;
using detail::EmulatorStart;

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// The launcher from the current directory, as the tool is started from there.
std::string launch_lines(const EmulatorSetup& setup, const char* line_end) {
    std::string lines;
    lines += std::string(1, setup.current_letter) + ":" + line_end;
    lines += "cd " + setup.current_directory + line_end;
    lines += std::string(1, setup.control_letter) + ":\\TVLAUNCH.COM " + setup.control_letter + ":\\" + line_end;
    return lines;
}

// DOSBox's own configuration, nothing of the user's: no window (SDL's dummy
// drivers), no sound, as fast as the host goes, the drives of the run's tree.
std::string dosbox_configuration(const EmulatorSetup& setup, const std::string& parallel) {
    std::string conf =
        "[sdl]\nfullscreen=false\noutput=surface\nwaitonerror=false\n"
        "[dosbox]\nmemsize=16\ncaptures=" + setup.home + "/captures\n"
        "[cpu]\ncore=auto\ncycles=max\n"
        "[mixer]\nnosound=true\n"
        "[midi]\nmpu401=none\nmididevice=none\n"
        "[sblaster]\nsbtype=none\n"
        "[gus]\ngus=false\n"
        "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
        "[joystick]\njoysticktype=none\n"
        "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n"
        "[ipx]\nipx=false\n" + parallel +
        "[autoexec]\n@echo off\n";
    for (const auto& [letter, dir] : setup.drives) conf += std::string("mount ") + letter + " \"" + dir + "\"\n";
    conf += std::string("mount ") + setup.control_letter + " \"" + setup.control_dir + "\"\n";
    conf += launch_lines(setup, "\n");
    conf += "exit\n";
    return conf;
}

Environment dosbox_environment(const EmulatorSetup& setup) {
    // Its own files, if it writes any, stay in the run's tree.
    return {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + setup.home,
            "XDG_CONFIG_HOME=" + setup.home + "/.config"};
}

// DOSBox 0.74 has no parallel port: the tool runs, but no port reaches the host's.
EmulatorStart dosbox_start(const EmulatorSetup& setup) {
    EmulatorStart start;
    start.files.push_back({"DOSBOX.CNF", dosbox_configuration(setup, "")});
    start.args = {"-conf", setup.control_dir + "/DOSBOX.CNF"};
    start.environment = dosbox_environment(setup);
    return start;
}

// DOSBox-X passes its LPTn to the host's port: on Linux the parport device,
// on Windows the port's base address.
EmulatorStart dosbox_x_start(const EmulatorSetup& setup) {
    const std::string n = std::to_string(setup.port);
    const std::string parallel = "[parallel]\nparallel" + n + "=reallpt realport:/dev/parport" +
                                 std::to_string(setup.port - 1) + " realbase:" + hex(detail::port_base(setup.port)) + "\n";
    EmulatorStart start;
    start.files.push_back({"DOSBOX.CNF", dosbox_configuration(setup, parallel)});
    start.args = {"-conf", setup.control_dir + "/DOSBOX.CNF", "-nomenu"};
    start.environment = dosbox_environment(setup);
    return start;
}

// dosemu2 in its dumb terminal mode: the program's output and the keys go
// through the terminal it runs in. Its drives are redirected by lredir2 to
// the run's tree; the port's range of addresses is opened to the program
// (which needs dosemu's privileged mode, -s).
EmulatorStart dosemu_start(const EmulatorSetup& setup) {
    std::string batch = "@echo off\r\n";
    auto redirect = [&batch](char letter, const std::string& dir) {
        batch += std::string("lredir2 -d ") + letter + ": > NUL\r\n";
        batch += std::string("lredir2 ") + letter + ": \"\\\\linux\\fs" + dir + "\" > NUL\r\n";
    };
    for (const auto& [letter, dir] : setup.drives) redirect(letter, dir);
    redirect(setup.control_letter, setup.control_dir);
    batch += launch_lines(setup, "\r\n");
    const unsigned base = detail::port_base(setup.port);
    EmulatorStart start;
    start.files.push_back({"TVRUN.BAT", batch});
    start.args = {"-dumb", "-q", "-s", "-I", "$_ports = \"range 0x" + hex(base) + ",0x" + hex(base + 7) + "\"",
                  "-K", setup.control_dir, "-E", "TVRUN.BAT"};
    return start;
}

// The order is the order of the search on PATH: the emulators that reach the
// port first.
constexpr detail::EmulatorRow kRows[] = {
    {"dosemu", true, true, true, dosemu_start},
    {"dosbox-x", true, false, true, dosbox_x_start},
    {"dosbox", false, false, false, dosbox_start},
};

// "dosemu, dosbox-x and dosbox"
std::string row_names() {
    std::string names;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        if (i > 0) names += i + 1 == std::size(kRows) ? " and " : ", ";
        names += kRows[i].name;
    }
    return names;
}

}  // namespace

const detail::EmulatorRow* detail::emulator_row_for(std::string_view command) {
    const size_t slash = command.rfind('/');
    const std::string_view name = command.substr(slash == std::string_view::npos ? 0 : slash + 1);
    // The longest name that begins it: dosbox-x before dosbox.
    const EmulatorRow* found = nullptr;
    for (const EmulatorRow& row : kRows) {
        const std::string_view row_name = row.name;
        if (name.substr(0, row_name.size()) == row_name && (found == nullptr || row_name.size() > std::strlen(found->name)))
            found = &row;
    }
    return found;
}

Outcome detail::find_emulator(Emulator& out) {
    const DosState& layer = state();
    if (!layer.dos_emulator.empty()) {
        const std::string names = layer.dos_emulator_named_by + " names " + layer.dos_emulator;
        out.row = emulator_row_for(layer.dos_emulator);
        if (out.row == nullptr) return {kBadFormat, "a DOS program, and " + names + ", which is none of " + row_names()};
        const Outcome found = find_host_program(layer.dos_emulator, out.path);
        if (found.error == kFileNotFound) return {kBadFormat, "a DOS program, and " + names + ", which was not found"};
        if (!found.ok()) return {kBadFormat, "a DOS program, and " + names + ", which cannot be started: " + found.words};
        return {};
    }
    for (const EmulatorRow& row : kRows) {
        if (find_host_program(row.name, out.path).ok()) {
            out.row = &row;
            return {};
        }
    }
    return {kBadFormat, "a DOS program, and none of " + row_names() +
                            " is on the PATH: install dosbox, or name an emulator with TOLVANE_DOS"};
}

void set_dos_emulator(const std::string& command, const std::string& named_by) {
    detail::state().dos_emulator = command;
    detail::state().dos_emulator_named_by = named_by;
}

DosPlan dos_plan(const char* program) {
    DosPlan plan;
    std::string path;
    if (detail::find_program(program, path) != 0 || !detail::is_dos_program(path)) return plan;
    plan.dos = true;
    detail::Emulator emulator;
    if (!detail::find_emulator(emulator).ok()) return plan;
    plan.emulator = emulator.row->name;
    plan.port_passes = emulator.row->port_passes;
    plan.keys_reach = emulator.row->in_terminal;
    return plan;
}

}  // namespace platform::dos
