// tolvane try FILE: the image in the emulator, with the scheme it was
// detected as and the TV format its name gives, before it is flashed.
#include "app/cli/try.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/cli/tool.h"
#include "platform/private_copy.h"
#include "platform/stop_signals.h"
#include "system/drives.h"
#include "system/files.h"
#include "system/strings.h"

namespace {

constexpr int Status_Not_Found = 127;
constexpr int Status_Not_Started = 126;

// The host name of the file, whose tags (PAL) and extension the plan reads.
std::string Base_Name(const char* host_file) {
    const std::string path = host_file;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int Cli_Plan_Try(const char* host_file, Image& image, Try_Plan& plan) {
    // The same file as a send takes: there, not a directory, on a drive, read.
    if (const int status = Cli_Choose_File(Cli_Try_File, host_file, image); status != Cli_Go_On) return status;
    if (image.result == Image_Locked) return Cli_Try_Locked;
    // A file too large to read whole goes on to the plan, which runs a movie
    // cartridge and refuses what is no ROM image.
    if (image.result != Image_File && image.result != Image_Too_Large) {
        STRING fault;
        Image_Fault(fault, image);
        return Cli_Failure(host_file, fault);
    }
    const std::string name = Base_Name(host_file);
    char host_path[4096];
    if (Disk_Host_Path(host_path, sizeof host_path, image.path) == 0) return Cli_Failure(host_file, ": no such file");
    plan = Try_Plan_For(image.verdict, host_file, name.c_str(), host_path);
    if (!plan.refusal.empty()) return Cli_Failure(plan.refusal.c_str(), "");
    if (!plan.note.empty()) Cli_Say(plan.note.c_str(), "");
    return Cli_Go_On;
}

namespace {

// A word as a shell reads it back: quoted when it holds more than letters,
// digits and the few marks of a plain path.
std::string Shell_Word(const std::string& word) {
    bool plain = !word.empty();
    for (const char c : word) {
        const bool mark = c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ':' || c == ',' || c == '=';
        if (!mark && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) plain = false;
    }
    if (plain) return word;
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string Cli_Emulator_Line(const Try_Plan& plan) {
    std::string line = Shell_Word(Emulator_Program());
    for (const std::string& arg : plan.args) line += " " + Shell_Word(arg);
    return line;
}

int Cli_Start_Emulator(const Try_Plan& plan, platform::dos::HostProgram& emulator,
                       platform::dos::HostProgram::Output output) {
    std::fflush(stdout);
    const platform::dos::Outcome started = emulator.start(Emulator_Program(), plan.args, output);
    if (started.ok()) return Cli_Go_On;
    Cli_Say(Emulator_Fault(started.error, started.words).c_str(), "");
    return started.error == platform::dos::kFileNotFound ? Status_Not_Found : Status_Not_Started;
}

void Cli_Print_Emulator_Output(const platform::dos::HostProgram& emulator) {
    // Enough to say why it failed; a program that printed without end is cut to its last words.
    constexpr size_t kMostBytes = 2000;
    constexpr size_t kMostLines = 10;
    const std::string text = emulator.kept_output(kMostBytes);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
    }
    const size_t from = lines.size() > kMostLines ? lines.size() - kMostLines : 0;
    for (size_t i = from; i < lines.size(); ++i) {
        std::fputs("    ", stdout);
        Cli_Print_Shown(stdout, lines[i].c_str());
        std::fputs("\n", stdout);
    }
    std::fflush(stdout);
}

int Cli_Emulator_Status(const platform::dos::HostProgram& emulator) {
    const platform::dos::ExitStatus ended = emulator.ended();
    return ended.how == platform::dos::kEndedBySignal ? 128 + ended.code : ended.code;
}

int Cli_Try(const char* host_file) {
    Image image;
    Try_Plan plan;
    const int planned = Cli_Plan_Try(host_file, image, plan);
    if (planned == Cli_Try_Locked) return Cli_Failure(host_file, ": is locked by another program");
    if (planned != Cli_Go_On) return planned;
    if (Cli_Dry_Run) {
        Cli_Print_Shown(stdout, Cli_Emulator_Line(plan).c_str());
        std::fputs("\n", stdout);
        return 0;
    }
    if (const std::string refusal = Emulator_No_Display(); !refusal.empty()) return Cli_Failure(refusal.c_str(), "");
    platform::remove_abandoned_private_copies();
    // The emulator's group is out of the terminal's reach: Ctrl+C, SIGTERM or a
    // hangup comes to us, and we end that whole group, so that none is left running.
    platform::StopSignals stop;
    platform::dos::HostProgram emulator;
    if (const int status = Cli_Start_Emulator(plan, emulator); status != Cli_Go_On) return status;
    if (!emulator.wait(stop.descriptor())) emulator.end(std::chrono::seconds(2));
    return Cli_Emulator_Status(emulator);
}
