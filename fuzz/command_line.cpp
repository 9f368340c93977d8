// The command line under --dry-run: whatever the arguments, it ends with
// status 0, 1 or 2, never blocks (not on the FIFO in its drive either), and
// writes nothing: the drive's files keep their names, sizes and times.
// (watch runs until it is stopped, so it is left out.)
//
// Input: arguments, each a word of the command line's own (one byte below
// the number of words) or a text of the fuzzer's (any other byte, then the text).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/cli.h"
#include "fuzz_input.h"
#include "platform/dos/dos.h"
#include "scratch_dir.h"
#include "support/fresh.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const std::vector<std::string>& args) {
    std::fprintf(stderr, "%s:", what);
    for (const std::string& arg : args) std::fprintf(stderr, " '%s'", platform::dos::printable(arg).c_str());
    std::fprintf(stderr, "\n");
    std::abort();
}

// Drive C:: a settings file, ROMs, a directory, a name that needs an alias
// and a FIFO that no listing shows. The process stays where it was started
// (the fuzzer keeps its corpus by relative paths): files are named by their
// absolute host paths or their DOS paths.
const fs::path& drive_c() {
    static const fs::path made = [] {
        const fs::path dir = Make_Scratch_Dir("cli");
        fs::create_directories(dir / "ROMS");
        for (const char* name : {"ROMS/GAME.BIN", "ROMS/Pitfall Adventure.a26", "OLD.BIN"}) {
            std::ofstream(dir / name) << std::string(4096, 'r');
        }
        std::ofstream(dir / "TOLVANE.CFG", std::ios::binary) << std::string("\0\0\1\0\0\1\0\0" "00\rF000\rC:\\*.*\r\1", 24);
        if (::mkfifo((dir / "FIFO.BIN").c_str(), 0644) != 0) std::abort();
        if (!platform::dos::configure_drives(("C=" + dir.string()).c_str()).ok()) std::abort();
        return dir;
    }();
    return made;
}

struct Stamp {
    uintmax_t size;
    int64_t modified;
    fs::file_type type;
    bool operator==(const Stamp&) const = default;
};

std::map<std::string, Stamp> stamps() {
    std::map<std::string, Stamp> all;
    for (const auto& entry : fs::recursive_directory_iterator(drive_c())) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        all[entry.path().string()] = {static_cast<uintmax_t>(st.st_size),
                                      st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, entry.symlink_status().type()};
    }
    return all;
}

std::vector<std::string> words() {
    const std::string c = drive_c().string();
    return {"send", "dump", "resolve", "info", "settings", "types", "--", "-", "--help", "--version",
            "--dry-run", "--force", "--json", "--once", "--tool", "--tool=/bin/false", "--type", "--type=26F6",
            "auto", "TEST", "78S9", "--port", "1", "2", "3", "4", "--fast", "--no-fast", "--double", "--no-double",
            "--read-mode", "normal", "bank", "--bank", "1F", "FF", "G0", "--write-addr", "custom", "--address",
            "F000", "FFFF", "--dev-os", "--no-dev-os", "ROMS/GAME.BIN", c + "/ROMS/Pitfall Adventure.a26",
            c + "/OLD.BIN", c + "/NEW.BIN", c + "/FIFO.BIN", "FIFO.BIN", c + "/ROMS", c + "/NOWHERE/A.BIN",
            "/dev/null", "C:\\ROMS\\GAME.BIN", "C:\\ROMS\\PITFAL~1.A26", "C:\\FIFO.BIN", "C:\\", "Q:\\A.BIN"};
}

// The command line's output goes nowhere: its usage text would fill the
// fuzzer's log. (A crash's report goes there too; replay_command_line FILE
// shows it.)
class Silenced {
public:
    Silenced() {
        std::fflush(stdout);
        std::fflush(stderr);
        out_ = ::dup(STDOUT_FILENO);
        err_ = ::dup(STDERR_FILENO);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
        ::close(null_fd);
    }
    ~Silenced() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(out_, STDOUT_FILENO);
        ::dup2(err_, STDERR_FILENO);
        ::close(out_);
        ::close(err_);
    }

private:
    int out_;
    int err_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> kWords = words();
    const auto before = stamps();
    FuzzInput input(data, size);
    std::vector<std::string> args{"tolvane", "--dry-run"};
    while (input.remaining() > 0 && args.size() < 24) {
        const uint8_t pick = input.byte();
        std::string arg = pick < kWords.size() ? kWords[pick] : input.text(60);
        arg.resize(std::strlen(arg.c_str()));  // as argv holds it: up to its NUL
        if (arg == "watch") return 0;
        args.push_back(arg);
    }
    Fresh_Program();
    platform::dos::reset_drives();
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status;
    {
        const Silenced quiet;
        status = Cli_Main(static_cast<int>(args.size()), argv.data());
    }
    if (status < 0 || status > 2) fail("a dry run ended with a status other than 0, 1 or 2", args);
    if (stamps() != before) fail("a dry run changed the drive", args);
    return 0;
}
