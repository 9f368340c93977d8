// One run of a DOS program under a DOS emulator: the tree laid out, the
// launcher's control file, the emulator started and followed, the launcher's
// status read back, and what the program wrote put where Tolvane named it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_emulator.h"
#include "platform/dos/dos_stage.h"
#include "platform/dos/exec.h"
#include "platform/dos/host_exec.h"
#include "platform/dos/internal.h"
#include "platform/dos/state.h"

namespace platform::dos::detail {

namespace {

// The launcher's control flags (launcher/tvlaunch.asm).
constexpr uint8_t kFlagOutputFile = 1;
constexpr uint8_t kFlagNoInput = 2;
constexpr size_t kPathField = 128;  // the program's DOS path, NUL-terminated
constexpr size_t kTailBlock = 128;  // the length, up to 126 characters, 0Dh
constexpr size_t kMaxTail = kTailBlock - 2;
constexpr size_t kControlSize = kPathField + kTailBlock + 1;  // and the flags

// The states of the launcher's status file.
constexpr char kStarting = 'S';
constexpr char kRefused = 'E';
constexpr char kEnded = 'X';
constexpr char kNoControl = 'C';

// How the DOS program ended otherwise than by an exit code (exit_words).
constexpr uint8_t kByCtrlC = 1;
constexpr uint8_t kByCriticalError = 2;
constexpr uint8_t kEmulatorFirst = 0xFF;
constexpr uint8_t kNotInPlace = 0xFE;

// A file the program writes: where it stands in the tree, where it goes.
struct Written {
    std::string staged;
    std::string target;
};

// Everything a run needs besides the emulator's row.
struct Layout {
    EmulatorSetup setup;
    std::string program;  // its DOS path, from the current directory
    std::vector<Written> written;
};

Outcome failed(const std::string& words) { return {kGeneralFailure, words}; }

// The launcher's drive: the last letter the map leaves free (Z: is DOSBox's own).
char free_letter() {
    for (char letter = 'Y'; letter >= 'D'; --letter) {
        if (drive_root(letter).empty()) return letter;
    }
    return 0;
}

// The tool under its name in the current directory's place, each file the
// tail names under its DOS path; nothing else of the user's.
Outcome lay_out(Stage& stage, const std::string& program_path, std::string_view program_name, const DosRun& dos,
                const char* emulator, Layout& out) {
    EmulatorSetup& setup = out.setup;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!drive_root(letter).empty()) setup.drives.push_back({letter, stage.drive(letter)});
    }
    setup.control_letter = free_letter();
    if (setup.control_letter == 0) return failed("every drive letter from D: to Y: is mapped: none is left for " +
                                                 std::string(emulator) + "'s launcher");
    setup.control_dir = stage.control();
    setup.home = stage.home();
    setup.port = dos.port;
    const std::string cwd = current_directory();
    setup.current_letter = cwd[0];
    setup.current_directory = cwd.substr(2);
    while (!program_name.empty() && program_name.back() == ' ') program_name.remove_suffix(1);
    out.program = cwd + (cwd.back() == '\\' ? "" : "\\") + std::string(program_name);
    // Cut short, the path would start another program or none.
    if (out.program.size() >= kPathField) return failed("its DOS path is longer than the launcher takes");

    std::map<std::string, std::string> sources;  // by the path in the tree: the host file it holds
    std::string error;
    auto stage_one = [&](const std::string& dos_path, const std::string& source, bool written,
                         const std::optional<std::span<const uint8_t>>& bytes) -> Outcome {
        std::string staged;
        if (!stage.place(dos_path, staged, error)) return failed(error);
        const auto [at, fresh] = sources.emplace(staged, source);
        if (!fresh && at->second != source) {
            return failed(cp437_to_host(dos_path) + " would stand for two files in " + emulator);
        }
        if (written) {
            // Refused before the run, not once the cartridge has been read.
            if (!may_follow(source)) return failed(cp437_to_host(dos_path) + " cannot be written: " + kForeignLink);
            out.written.push_back({staged, source});
        } else if (bytes) {
            if (!Stage::write_file(staged, {reinterpret_cast<const char*>(bytes->data()), bytes->size()}, error)) {
                return failed(cp437_to_host(dos_path) + " could not be written for " + emulator + ": " + error);
            }
        } else if (!Stage::copy_in(source, staged, error)) {
            return failed(cp437_to_host(dos_path) + " could not be copied for " + emulator + ": " + error);
        }
        return {};
    };
    if (Outcome o = stage_one(out.program, program_path, false, std::nullopt); !o.ok()) return o;
    for (const NamedFile& file : dos.files) {
        if (Outcome o = stage_one(file.dos_path, file.host_path, file.written, file.bytes); !o.ok()) return o;
    }
    return {};
}

// LAUNCH.DAT: the program's path, the tail block as the loader takes it, the flags.
std::string control_bytes(const std::string& program, std::string_view tail, uint8_t flags) {
    std::string bytes(kControlSize, '\0');
    bytes.replace(0, std::min(program.size(), kPathField - 1), program, 0, kPathField - 1);
    bytes[kPathField] = static_cast<char>(tail.size());
    bytes.replace(kPathField + 1, tail.size(), tail);
    bytes[kPathField + 1 + tail.size()] = '\r';
    bytes[kControlSize - 1] = static_cast<char>(flags);
    return bytes;
}

Outcome write_control(const Stage& stage, const Layout& layout, const EmulatorRow& row, const EmulatorStart& start,
                      std::string_view tail) {
    std::string error;
    const uint8_t flags = row.in_terminal ? 0 : kFlagOutputFile | kFlagNoInput;
    const std::string dir = stage.control() + "/";
    bool ok = Stage::write_file(dir + "TVLAUNCH.COM", {reinterpret_cast<const char*>(kLauncher), kLauncher_size}, error) &&
              Stage::write_file(dir + "LAUNCH.DAT", control_bytes(layout.program, tail, flags), error);
    for (const auto& [name, bytes] : start.files) ok = ok && Stage::write_file(dir + name, bytes, error);
    if (!ok) return failed("its launcher could not be written: " + error);
    return {};
}

struct Status {
    char state = 0;  // 0: no status file
    uint8_t first = 0;
    uint8_t second = 0;
};

Status read_status(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char bytes[5] = {};
    Status status;
    if (in.read(bytes, sizeof bytes) && bytes[0] == 'T' && bytes[1] == 'V') {
        status = {bytes[2], static_cast<uint8_t>(bytes[3]), static_cast<uint8_t>(bytes[4])};
    }
    return status;
}

// The last line the emulator wrote of its own, for the line that says it failed.
std::string last_words(const std::string& log) {
    std::ifstream in(log, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) last = line;
    }
    return last.empty() ? std::string() : ": " + printable(last);
}

std::string ending_words(const char* emulator, ExitStatus ended) {
    if (ended.how == kEndedBySignal) {
        return std::string(emulator) + " was ended by signal " + std::to_string(ended.code) + " (" +
               signal_name(ended.code) + ")";
    }
    return std::string(emulator) + " ended with status " + std::to_string(ended.code);
}

// A headless emulator, its words into a file of the tree and the program's
// output followed from the launcher's file.
// `stopped`: it was ended on a request to stop.
Outcome run_headless(const Emulator& emulator, const EmulatorStart& start, const Stage& stage, bool attached,
                     ExitStatus& ended, bool& stopped, std::string& log) {
    log = stage.root() + "/emulator.log";
    const Fd words(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    // Without it the emulator's words would go onto the caller's streams: the screen.
    if (!words.valid()) return failed("its log " + log + " could not be made: " + std::strerror(errno));
    HostProgram program;
    if (Outcome o = program.start_quiet(emulator.path, start.args, start.environment, stage.control(), words.get());
        !o.ok()) {
        return o;
    }
    stopped = follow_emulator(program, stage.control(), attached);
    ended = program.ended();
    return {};
}

// An emulator in the terminal: in our pseudo-terminal on the screen, on the
// caller's streams for the command line, the program's output and keys through it.
Outcome run_in_terminal(const Emulator& emulator, const EmulatorStart& start, const Stage& stage, bool attached,
                        ExitStatus& ended) {
    Launch launch;
    launch.path = emulator.path;
    launch.args = {emulator.path};
    launch.args.insert(launch.args.end(), start.args.begin(), start.args.end());
    launch.env = environment_for_child(start.environment, !attached);
    launch.point();
    launch.cwd = stage.control();
    if (Outcome o = attached ? run_attached(launch) : run_in_pty(launch); !o.ok()) return o;
    // The emulator's end; the program's is the launcher's to tell.
    ended = state().last_exit;
    state().last_exit = {};
    return {};
}

// Function 4B00h's errors in the words the launch uses for its own.
std::string refusal_words(uint8_t dos_error) {
    switch (dos_error) {
    case kFileNotFound:
    case kPathNotFound: return "it was not found";
    case kAccessDenied: return "access denied";
    case kInsufficientMemory: return "not enough memory";
    case kBadEnvironment: return "the environment is too large";
    case kBadFormat: return "not a program DOS can run";
    default: return "DOS error";
    }
}

void end_otherwise(uint8_t code, const std::string& words) {
    state().last_exit = {kEndedInEmulator, code};
    state().last_exit_words = words;
}

// What the launcher said, as how the program ended. A program that was
// running, or not yet started, when its emulator was stopped (`stopped`) was
// ended by the user.
Outcome take_status(const Status& status, const char* emulator, ExitStatus ended, bool stopped,
                    const std::string& log) {
    if (stopped && (status.state == kStarting || status.state == 0)) {
        end_otherwise(kByCtrlC, "was ended by Ctrl+C");
        return {};
    }
    switch (status.state) {
    case kEnded:
        if (status.second == kByCtrlC) end_otherwise(kByCtrlC, "was ended by Ctrl+C");
        else if (status.second == kByCriticalError) end_otherwise(kByCriticalError, "was ended by a critical error");
        else state().last_exit = {kEndedNormally, status.first};  // a program left resident has ended too
        return {};
    case kStarting:
        end_otherwise(kEmulatorFirst, std::string("did not end: ") + emulator + " ended first");
        return {};
    case kRefused:
        return failed(std::string("DOS in ") + emulator + " refused it: " + refusal_words(status.first) + " (error " +
                      std::to_string(status.first) + ")");
    case kNoControl: return failed(std::string(emulator) + "'s launcher found no control file");
    default: return failed(ending_words(emulator, ended) + " before it ran the program" + last_words(log));
    }
}

}  // namespace

Outcome run_dos_program(const std::string& program_path, std::string_view program_name, const char* tail,
                        const DosRun& dos, bool attached) {
    state().last_exit = {};
    if (std::string_view(tail).size() > kMaxTail) return {kInvalidFunction, "the tail is longer than DOS takes"};
    Emulator emulator;
    if (Outcome o = find_emulator(emulator); !o.ok()) return o;
    const char* name = emulator.row->name;
    std::string error;
    const std::unique_ptr<Stage> stage = Stage::create(emulator.row->utf8_names, error);
    if (!stage) return failed(std::string("no private directory for ") + name + ": " + error);
    Layout layout;
    if (Outcome o = lay_out(*stage, program_path, program_name, dos, name, layout); !o.ok()) return o;
    const EmulatorStart start = emulator.row->start(layout.setup);
    if (Outcome o = write_control(*stage, layout, *emulator.row, start, tail); !o.ok()) return o;

    ExitStatus ended;
    bool stopped = false;
    std::string log;
    const Outcome ran = emulator.row->in_terminal ? run_in_terminal(emulator, start, *stage, attached, ended)
                                                  : run_headless(emulator, start, *stage, attached, ended, stopped, log);
    if (!ran.ok()) {
        return failed("a DOS program, and " + emulator.path + " could not be started: " +
                      (ran.words.empty() ? std::string("it was not found") : ran.words));
    }
    const Status status = read_status(stage->control() + "/STATUS.DAT");
    // An emulator the keyboard's interrupt ended was stopped by the user too.
    stopped = stopped || (ended.how == kEndedBySignal && ended.code == SIGINT);
    if (Outcome o = take_status(status, name, ended, stopped, log); !o.ok()) return o;
    // A program that did not end by itself (its emulator ended first, Ctrl+C,
    // a critical error) may have written part of a file: what it was named
    // for stays as it was. One that ended has its files put where Tolvane
    // named them, whatever its exit code said.
    if (status.state != kEnded || status.second == kByCtrlC || status.second == kByCriticalError) return {};
    for (const Written& file : layout.written) {
        struct stat st{};
        if (::lstat(file.staged.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!put_in_place(file.staged, file.target, error)) {
            end_otherwise(kNotInPlace, "ran, but what it wrote could not be put at " + file.target + ": " + error);
        }
    }
    return {};
}

}  // namespace platform::dos::detail
