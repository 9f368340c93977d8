// The command line of the real binary, and what is shipped with it: run from
// a shell and from a Makefile, installed by CMake's rules, packed for Debian,
// its manual page and its bash completion.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/exec_fixture.h"
#include "platform/digest.h"
#include "rom/rom.h"
#include "support/e2e_views.h"
#include "support/rom_images.h"
#include "support/temp_dir.h"
#include "support/version_text.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program and what ships with it as a user would: from a shell, a Makefile, a
// terminal, an installed tree and a Debian package. Every test hands its commands to Run_Shell and
// compares the status, output and errors that come back in a Shell; Output_On_A_Terminal covers
// the one check that needs a terminal as standard output. The Workspace tests start from two
// temporary directories, one to work in and one for logs and tools, while the Shipped tests use
// the source tree and the build directory. Within a test the order counts, since later commands
// find the files that earlier ones left.
struct Shell {
    // Stays -1 when the command was not run or its shell did not exit normally; an exit status
    // lies between 0 and 255, so the two cannot be confused.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a shell command in `dir`, its output and errors kept apart.
Shell Run_Shell(const fs::path& dir, const std::string& command) {
    // The captured output goes to a directory of its own, so the command does not find these files
    // among the ones it works on in `dir`.
    TempDir capture{"cli-capture"};
    Shell r;
    if (capture.path.empty()) return r;
    // The braces put the redirections around the whole command, pipelines and lists included, and
    // && keeps it from running if cd fails. Standard input is /dev/null, so a command that reads
    // gets end of file instead of waiting. The " ; }" needs a command that does not itself end in
    // ; or &, and the paths must hold no single quote.
    const std::string line = "cd '" + dir.string() + "' && { " + command + " ; } </dev/null >'" +
                             (capture.path / "out").string() + "' 2>'" + (capture.path / "err").string() + "'";
    const int raw = std::system(line.c_str());
    // std::system returns a wait status, not the exit code: a command that exits with 3 gives 768
    // here, from which WEXITSTATUS takes the 3.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Read_File(capture.path / "out");
    r.err = Read_File(capture.path / "err");
    return r;
}

const std::string kTolvane = TOLVANE_BINARY;

// GoogleTest builds a new fixture object for each test, so each starts with fresh directories and
// the two games, but with no tool until it puts one there.
class Workspace : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path, dir_.path / "ROMS" would be relative and land in the current
        // directory. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_FALSE(dir_.path.empty());
        ASSERT_FALSE(logs_.path.empty());
        fs::create_directories(dir_.path / "ROMS");
        std::ofstream(dir_.path / "ROMS" / "GAME.BIN", std::ios::binary) << std::string(4096, 'x');
        std::ofstream(dir_.path / "game.bin", std::ios::binary) << std::string(2048, 'y');
    }
    // Puts the fixture tool where Tolvane looks when neither --tool nor TOLVANE_TOOL is given: in
    // the start directory, under the name 7800CTRL.EXE.
    void Install_Tool() {
        const fs::path tool = dir_.path / "7800CTRL.EXE";
        fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", tool, fs::copy_options::overwrite_existing);
        ::chmod(tool.c_str(), 0755);
    }
    // The file the fixture tool writes its arguments and surroundings to. The path reaches the
    // tool through FIXTURE_TOOL_LOG and is read back with exec_fixture::read_record.
    std::string Record() const { return (logs_.path / "record.txt").string(); }

    TempDir dir_{"cli-work"};
    // Holds what must stay outside the start directory, and so outside drive C: the tool's record,
    // a tool kept elsewhere, a helper script.
    TempDir logs_{"cli-logs"};
};

// Relative host paths from the start directory, which is drive C: by default.
TEST_F(Workspace, DryRunOfTheBinaryTakesPathsFromTheStartDirectory) {
    // No tool is installed in this test, so the status 0 also shows that a dry run gets by without
    // one.
    Shell r = Run_Shell(dir_.path, kTolvane + " --dry-run send ROMS/GAME.BIN");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "7800CTRL.EXE -f -tSEND C:\\ROMS\\GAME.BIN\n");
    // Seen from ROMS, ../ROMS/NEW.BIN leads up and back into the start directory, hence
    // C:\NEW.BIN; the file need not exist. --port 2 becomes -l2, --bank 1F becomes -n1F, and
    // --no-fast drops the -f that the first command had by default.
    r = Run_Shell(dir_.path / "ROMS",
            kTolvane + " --dry-run --port 2 --no-fast --read-mode bank --bank 1F --type 26F6 dump ../ROMS/NEW.BIN");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "7800CTRL.EXE -l2 -n1F -wF000 -t26F6 C:\\NEW.BIN\n") << "started in ROMS, C: is ROMS";
    // A dry run writes no settings file, in either of the two start directories.
    EXPECT_FALSE(fs::exists(dir_.path / "TOLVANE.CFG"));
    EXPECT_FALSE(fs::exists(dir_.path / "ROMS" / "TOLVANE.CFG"));
    // A broken drive map stops the command line as it stops the screen.
    r = Run_Shell(dir_.path, "TOLVANE_DRIVES='D=/' " + kTolvane + " --dry-run send ROMS/GAME.BIN");
    EXPECT_EQ(r.status, 1);
    // Empty output means it stopped before printing the tool's command line.
    EXPECT_EQ(r.out, "");
}

// The rule a homebrew Makefile holds, with the fixture tool as 7800CTRL.EXE.
TEST_F(Workspace, AMakefileRuleSendsTheGame) {
    Install_Tool();
    // The recipe follows a semicolon on the rule's own line, so it needs no tab. Nothing creates a
    // file called flash, so make runs the recipe each time.
    std::ofstream(dir_.path / "Makefile") << "flash: game.bin ; " << kTolvane << " send game.bin\n";
    // make -s does not echo the recipe, which lets the output be compared whole. The shell passes
    // \n on as two characters, and the tool turns them into the line end expected below.
    Shell r = Run_Shell(dir_.path, "FIXTURE_TOOL_LOG='" + Record() + "' FIXTURE_TOOL_OUTPUT='Sent.\\n' make -s flash");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sent.\n") << "the tool writes to make's own output";
    const exec_fixture::Record sent = exec_fixture::read_record(Record());
    // The checks below index into the record, so they need one that the tool has finished writing.
    ASSERT_TRUE(sent.ended);
    // The tool gets its name and then the whole command tail as a single argument, not one
    // argument per option.
    ASSERT_EQ(sent.argv.size(), 2u);
    EXPECT_EQ(sent.argv[1], "-f -tSEND C:\\game.bin") << "a valid 8.3 name as the host spells it, as the selector lists it";
    EXPECT_EQ(sent.values.at("tty"), "0 size=0x0") << "no pseudo-terminal: the caller's standard input";

    // A tool that fails fails the rule.
    r = Run_Shell(dir_.path, "FIXTURE_TOOL_LOG='" + Record() + "' FIXTURE_TOOL_EXIT=3 make -s flash");
    // make exits with a status of its own when a recipe fails, so the tool's 3 is looked for in
    // make's message. The direct run below passes the 3 through unchanged.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Error 3"), std::string::npos) << r.err;
    r = Run_Shell(dir_.path, "FIXTURE_TOOL_LOG='" + Record() + "' FIXTURE_TOOL_EXIT=3 " + kTolvane + " send game.bin");
    EXPECT_EQ(r.status, 3);
}

// The tool from anywhere: TOLVANE_TOOL and --tool name a host file of any
// name, relative to where Tolvane starts or absolute; --tool wins.
TEST_F(Workspace, TheToolIsFoundThroughTolvaneToolAndTool) {
    fs::create_directories(logs_.path / "bin");
    // This tool lies outside drive C: and has no .EXE ending, so it can be reached only as a host
    // path.
    const fs::path flash = logs_.path / "bin" / "flash";
    fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", flash);
    ::chmod(flash.c_str(), 0755);
    fs::create_directories(dir_.path / "tools");
    fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", dir_.path / "tools" / "cart");
    ::chmod((dir_.path / "tools" / "cart").c_str(), 0755);
    // Nothing is created at this path, so a case that succeeds with it in TOLVANE_TOOL must have
    // taken its tool from --tool.
    const std::string absent = (logs_.path / "bin" / "none").string();
    struct Case {
        const char* name;
        std::string env;      // TOLVANE_TOOL, or empty for none
        std::string options;  // before the command
        int status;
        std::string err;
    };
    // The third and fourth cases share the same absent TOLVANE_TOOL: with --tool the send
    // succeeds, without it the status is 127, the one shells use for a command not found. The
    // fourth also shows that a wrong TOLVANE_TOOL is reported by name.
    const Case cases[] = {
        {"TOLVANE_TOOL absolute", flash.string(), "", 0, ""},
        {"TOLVANE_TOOL relative to the start directory", "tools/cart", "", 0, ""},
        {"--tool over TOLVANE_TOOL", absent, "--tool '" + flash.string() + "'", 0, ""},
        {"TOLVANE_TOOL names no file", absent, "", 127, "tolvane: TOLVANE_TOOL names " + absent + ", which was not found\n"},
        {"neither, and no tool here", "", "", 127,
         "tolvane: 7800CTRL.EXE was not found in C:\\ (" + dir_.path.string() + "): put it there, or set TOLVANE_TOOL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A record left by the case before would let a tool that did not start pass as one that
        // did.
        fs::remove(Record());
        // For an empty env the assignment is left out altogether, which is not the same as setting
        // TOLVANE_TOOL to an empty string.
        const std::string env = c.env.empty() ? "" : "TOLVANE_TOOL='" + c.env + "' ";
        const Shell r = Run_Shell(dir_.path, "FIXTURE_TOOL_LOG='" + Record() + "' " + env + kTolvane + " " + c.options +
                                                 " send ROMS/GAME.BIN");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // The failing cases start no tool, so there is no record to read.
        if (c.status != 0) continue;
        const exec_fixture::Record sent = exec_fixture::read_record(Record());
        ASSERT_TRUE(sent.ended);
        EXPECT_EQ(sent.argv.at(1), "-f -tSEND C:\\ROMS\\GAME.BIN");
        // Wherever the tool itself lies, it runs in the directory Tolvane was started from.
        EXPECT_EQ(sent.values.at("cwd"), dir_.path.string());
    }
}

// The same rule with the virtual cartridge as the tool, and the dump back.
TEST_F(Workspace, AMakefileRuleSendsTheGameToTheVirtualCartridge) {
    fs::create_symlink(TOLVANE_CART_BINARY, dir_.path / "7800CTRL.EXE");
    std::string rom(2048, '\0');
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<char>(i * 13 + 1);
    std::ofstream(dir_.path / "game.bin", std::ios::binary) << rom;
    std::ofstream(dir_.path / "Makefile") << "flash: game.bin ; " << kTolvane << " send game.bin\n";
    Shell r = Run_Shell(dir_.path, "TOLVANE_CART_SPEED=0 make -s flash");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Read_File(dir_.path / "CARTRIDGE.BIN"), rom);
    r = Run_Shell(dir_.path, "TOLVANE_CART_SPEED=0 " + kTolvane + " --type 262K dump back.bin");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Read_File(dir_.path / "back.bin"), rom);
    // What came back, on standard error: its size, scheme and digest, then
    // what the rom library remarks of a dump, a line each.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(rom.data()), rom.size());
    const rom::Verdict back = rom::identify("back.bin", bytes);
    platform::Digest digest;
    digest.add(rom.data(), rom.size());
    std::string want = "tolvane: back.bin: 2,048 bytes, " + back.scheme + ", md5 " + digest.md5_hex() + "\n";
    for (const std::string& remark : rom::dump_remarks(back, bytes, "262K")) want += "tolvane: " + remark + "\n";
    EXPECT_EQ(r.err, want);
    // A dump of an empty slot's worth: every byte $FF, as an empty cartridge reads.
    std::ofstream(dir_.path / "blank.bin", std::ios::binary) << std::string(4096, '\xFF');
    ASSERT_EQ(Run_Shell(dir_.path, "TOLVANE_CART_SPEED=0 " + kTolvane + " send blank.bin").status, 0);
    r = Run_Shell(dir_.path, "TOLVANE_CART_SPEED=0 " + kTolvane + " --type 264K dump blank2.bin");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string blank = Read_File(dir_.path / "blank2.bin");
    const std::span<const uint8_t> blank_bytes(reinterpret_cast<const uint8_t*>(blank.data()), blank.size());
    const std::vector<std::string> remarks = rom::dump_remarks(rom::identify("blank2.bin", blank_bytes), blank_bytes, "264K");
    for (const std::string& remark : remarks) EXPECT_NE(r.err.find("tolvane: " + remark + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("tolvane: blank2.bin: 4,096 bytes, ", 0), 0u) << r.err;
}

// What a dump that landed is told, in its own words, for what the virtual
// cartridge gives back of what was sent before it.
TEST_F(Workspace, ADumpSaysWhatCameBack) {
    fs::create_symlink(TOLVANE_CART_BINARY, dir_.path / "7800CTRL.EXE");
    std::string game(4096, '\0');
    for (size_t i = 0; i < game.size(); ++i) game[i] = static_cast<char>(i * 7 + i / 256 + 1);
    rom_images::Image miner = rom_images::Filler(8 * 1024);
    rom_images::Plant(miner, 100, {0x85, 0x3F});
    rom_images::Plant(miner, 200, {0x85, 0x3F});
    struct Case {
        const char* what;
        std::string sent;
        const char* type;
        const char* remark;  // the line after the one that names the dump; "" for none
    };
    const Case cases[] = {
        {"a 4K game dumped as 8K", game, "26F8", "the last 4,096 bytes are $FF: a 4K cartridge dumped as 26F8?"},
        {"an empty cartridge's bytes", std::string(4096, '\xFF'), "264K", "holds only $FF: is a cartridge in the slot?"},
        {"the same 4K twice", game + game, "26F8", "the last 4,096 bytes repeat the first: a 4K cartridge dumped as 26F8?"},
        {"a scheme of its own", std::string(miner.begin(), miner.end()), "26F8", "it looks like 3F (Tigervision, 8K), not 26F8"},
        {"a 4K game as itself", game, "264K", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir_.path / "sent.bin", std::ios::binary) << c.sent;
        ASSERT_EQ(Run_Shell(dir_.path, "TOLVANE_CART_SPEED=0 " + kTolvane + " --force send sent.bin").status, 0);
        fs::remove(dir_.path / "back.bin");
        const Shell r = Run_Shell(dir_.path, "TOLVANE_CART_SPEED=0 " + kTolvane + " --type " + c.type + " dump back.bin");
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t first_end = r.err.find('\n');
        ASSERT_NE(first_end, std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("tolvane: back.bin: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(", md5 "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(first_end + 1), *c.remark ? "tolvane: " + std::string(c.remark) + "\n" : "") << r.err;
    }
}

// What the binary writes on standard output when that is a terminal (raw,
// so that the line end arrives as written).
std::string Output_On_A_Terminal(const fs::path& dir, const std::vector<std::string>& args) {
    int master = -1, slave = -1;
    // The text returned here equals no expected output, so the caller's comparison fails and shows
    // the reason.
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "(no terminal)";
    termios modes{};
    ::tcgetattr(slave, &modes);
    ::cfmakeraw(&modes);
    ::tcsetattr(slave, TCSANOW, &modes);
    // argv points into these strings, so the vector must be complete before the pointers are
    // taken: a later insert could move them.
    std::vector<std::string> words{kTolvane};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Only standard output is moved to the terminal; the child keeps the test's standard input and
    // error. The argument list is built before the fork, which leaves the child just system calls
    // to make.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(slave, STDOUT_FILENO);
        ::close(master);
        // _exit ends the child without running the test program's exit handlers or flushing its
        // buffers a second time. The status is not passed on, so a failure here shows as empty
        // output.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execv(kTolvane.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(slave);
    std::string out;
    char buffer[4096];
    // Once the child has ended and no slave end is open, read returns an error or 0 and the loop
    // stops. Had the parent kept its own slave end open, this would wait forever.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(master);
    // The child is reaped after the reading, not before: a child blocked on a full terminal buffer
    // would not end, and waitpid would not return.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// A host name holding ESC ] 52 would set the clipboard of the terminal that
// shows it: on a terminal resolve shows its control characters, into a pipe
// it gives the bytes as they are, for the script that reads them.
TEST_F(Workspace, ResolveShowsControlCharactersOnATerminalAndKeepsThemInAPipe) {
    // A hex escape in C++ runs on for as long as hex digits follow; here the ] and the closing
    // quote end the two escapes.
    const std::string name = "x\x1b]52;c;aGk=\x07";
    fs::create_directories(dir_.path / name);
    // Maps C: inside the test process as well, so that find_first gives the short name under which
    // resolve will know the directory.
    ASSERT_EQ(platform::dos::configure_drives(("C=" + dir_.path.string()).c_str()).words, "");
    platform::dos::FindData found;
    // 0x10 is the DOS attribute for directories; a DOS search returns them only when it is asked
    // for.
    ASSERT_EQ(platform::dos::find_first("C:\\X*.*", 0x10, found), 0);
    const std::string dos_path = std::string("C:\\") + found.name;
    // The status is that of cat, the last command in the pipeline; it is the output that shows
    // resolve worked.
    const Shell piped = Run_Shell(dir_.path, kTolvane + " resolve '" + dos_path + "' | cat");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, (dir_.path / name).string() + "\n");
    // On the terminal the ESC byte arrives as four visible characters, a backslash, x, 1 and B,
    // and the bell as \x07 in the same way.
    EXPECT_EQ(Output_On_A_Terminal(dir_.path, {"resolve", dos_path}),
              (dir_.path / "x\\x1B]52;c;aGk=\\x07").string() + "\n");
}

// A script that writes a command's output to a full disk is told so: one
// line on standard error and status 2, as ls says it, never a silent 0.
TEST_F(Workspace, AWriteErrorOnStandardOutputIsNoSuccess) {
    const char* const commands[] = {
        "types", "--help", "info --json ROMS/GAME.BIN", "types --json", "settings --json", "resolve 'C:\\ROMS\\GAME.BIN'",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const Shell fine = Run_Shell(dir_.path, kTolvane + " " + command);
        EXPECT_EQ(fine.status, 0) << fine.err;
        EXPECT_NE(fine.out, "");
        const Shell full = Run_Shell(dir_.path, kTolvane + " " + command + " >/dev/full");
        EXPECT_EQ(full.status, 2);
        EXPECT_EQ(full.err, "tolvane: write error: No space left on device\n");
    }
}

// Ctrl+C at the terminal reaches the whole foreground group: the tool answers
// it, and Tolvane lives on to end with the tool's status.
TEST_F(Workspace, AnInterruptIsTheToolsToAnswer) {
    const fs::path started = dir_.path / "started";
    // The marker file is made after the trap is set, so an interrupt sent once it exists cannot
    // come too early. The sleep runs in the background because a trapped signal ends wait at once,
    // while a foreground sleep would hold the trap back until it finished.
    std::ofstream(dir_.path / "7800CTRL.EXE")
        << "#!/bin/sh\ntrap 'exit 7' INT\n: > '" << started.string() << "'\nsleep 10 & wait\n";
    ::chmod((dir_.path / "7800CTRL.EXE").c_str(), 0755);
    // Job control gives the command a process group of its own, as a terminal's foreground job has.
    const std::string script = "set -m; " + kTolvane + " send game.bin & job=$!; "
                               "while [ ! -e '" + started.string() + "' ]; do sleep 0.02; done; "
                               "kill -INT -$job; wait $job; echo $?";
    // With set -m the job's process id is also its group id, so kill with -$job reaches Tolvane
    // and the tool together. The script goes into a file because it holds single quotes of its
    // own, which would clash with those of a bash -c argument.
    std::ofstream(logs_.path / "interrupt.sh") << script << "\n";
    const Shell r = Run_Shell(dir_.path, "bash '" + (logs_.path / "interrupt.sh").string() + "'");
    // The 7 is Tolvane's status as wait reports it, printed by echo. Had the interrupt killed
    // Tolvane, wait would have given 130, which is 128 plus signal 2.
    EXPECT_EQ(r.out, "7\n") << r.err;
}

// make build checks the Debian packages by name only where dpkg and apt are; on
// another distribution it goes on to CMake, whose REQUIRED checks name what is missing.
// What make run installs is what running needs; make test installs the
// suites' tools as well. A DIR that is no directory is said before a build.
TEST(Shipped, TheBuildChecksPackagesOnlyWhereDpkgIs) {
    struct Case {
        const char* machine;
        std::vector<std::pair<const char*, const char*>> commands;  // name, script body
        const char* target;
        int status;  // make's own: 2 when a recipe fails
        const char* says;
        std::vector<const char*> not_asked;  // packages the line must not name
    };
    const std::vector<std::pair<const char*, const char*>> missing_all = {
        {"dpkg-query", "exit 1"}, {"grep", "exit 1"}, {"apt-get", "exit 0"}, {"id", "echo 1000"}};
    const std::vector<Case> cases = {
        {"without dpkg", {}, "deps", 0, "CMake names any library", {}},
        {"with dpkg missing packages, not root", missing_all, "deps", 2, "sudo apt-get install cmake",
         {"libgtest-dev", "libvterm-dev", "lintian", "strace", "stella", "dasm"}},
        {"make run, the same", missing_all, "run", 2, "sudo apt-get install cmake", {"libgtest-dev", "lintian", "stella"}},
        {"make test, the suites' tools too", missing_all, "test", 2,
         "libvterm-dev libgtest-dev libgmock-dev groff-base dpkg-dev file lintian dasm strace stella dosbox\n", {}},
        {"make run with a DIR that is not there", {}, "run DIR=/nonexistent", 2,
         "make run: DIR=/nonexistent is no directory", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        TempDir bin{"cli-bin"};
        ASSERT_FALSE(bin.path.empty());
        for (const auto& [name, body] : c.commands) {
            std::ofstream(bin.path / name) << "#!/bin/sh\n" << body << "\n";
            ::chmod((bin.path / name).c_str(), 0755);
        }
        const Shell r = Run_Shell(bin.path, "PATH='" + bin.path.string() + "' \"$(command -v make)\" -s -C '" +
                                                TOLVANE_SOURCE_DIR + "' " + c.target);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        const std::string asked = r.out.substr(0, r.out.find('\n', r.out.find("apt-get install")));
        for (const char* package : c.not_asked) EXPECT_EQ(asked.find(std::string(" ") + package), std::string::npos) << package;
    }
}

TEST(Shipped, InstallHonoursPrefixAndDestdir) {
    TempDir prefix{"cli-prefix"}, root{"cli-destdir"};
    ASSERT_FALSE(prefix.path.empty());
    ASSERT_FALSE(root.path.empty());
    const std::string install = std::string("'") + TOLVANE_CMAKE + "' --install '" + TOLVANE_BUILD_DIR + "'";
    Shell r = Run_Shell(prefix.path, install + " --prefix '" + prefix.path.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : {"bin/tolvane", "bin/tolvane-cart", "share/man/man1/tolvane.1.gz", "share/doc/tolvane/README.md",
                             "share/bash-completion/completions/tolvane"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix.path / file)) << file;
    }
    r = Run_Shell(prefix.path, "'" + (prefix.path / "bin/tolvane").string() + "' --version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Version_Line());
    // Every picture and page the installed README links to, and they to others, is installed beside it.
    const fs::path doc = prefix.path / "share/doc/tolvane";
    const std::regex link(R"(\]\(([^)#:]+)\))");
    std::vector<fs::path> pages = {doc / "README.md"};
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string text = Read_File(pages[i]);
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const fs::path target = (pages[i].parent_path() / (*it)[1].str()).lexically_normal();
            EXPECT_TRUE(fs::is_regular_file(target)) << pages[i].filename() << " links to " << (*it)[1];
            if (target.extension() == ".md" && std::find(pages.begin(), pages.end(), target) == pages.end()) {
                pages.push_back(target);
            }
        }
    }
    EXPECT_GE(pages.size(), 3u);

    r = Run_Shell(root.path, "DESTDIR='" + root.path.string() + "' " + install + " --prefix /opt/tolvane");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(root.path / "opt/tolvane/bin/tolvane"));
}

TEST(Shipped, TheDebianPackageHoldsTheProgramAndNamesItsLibraries) {
    TempDir out{"cli-package"};
    ASSERT_FALSE(out.path.empty());
    Shell r = Run_Shell(out.path, std::string("'") + TOLVANE_CPACK + "' -G DEB --config '" + TOLVANE_BUILD_DIR +
                                "/CPackConfig.cmake' -B '" + out.path.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const fs::path deb = out.path / (std::string("tolvane_") + Version + "_amd64.deb");
    ASSERT_TRUE(fs::exists(deb)) << r.out;
    r = Run_Shell(out.path, "dpkg-deb -f '" + deb.string() + "' Package Version Depends Suggests Description");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Package: tolvane\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("Version: ") + Version + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("libncursesw6"), std::string::npos) << "found by shlibdeps: " << r.out;
    EXPECT_NE(r.out.find("Description: text-mode front end"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Suggests: stella, dosbox\n"), std::string::npos) << "the emulators of try and of a DOS tool: " << r.out;
    r = Run_Shell(out.path, "dpkg-deb -c '" + deb.string() + "'");
    for (const char* file : {"./usr/bin/tolvane", "./usr/bin/tolvane-cart", "./usr/share/man/man1/tolvane.1.gz",
                             "./usr/share/man/man1/tolvane-cart.1.gz",
                             "./usr/share/doc/tolvane/README.md", "./usr/share/doc/tolvane/copyright",
                             "./usr/share/doc/tolvane/changelog.gz", "./usr/share/doc/tolvane/docs/main.svg",
                             "./usr/share/doc/tolvane/docs/transfer.svg",
                             "./usr/share/bash-completion/completions/tolvane"}) {
        EXPECT_NE(r.out.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << r.out;
    }
    // Unpacked into a throw-away root, the program runs.
    r = Run_Shell(out.path, "dpkg-deb -x '" + deb.string() + "' root && root/usr/bin/tolvane --version");
    EXPECT_EQ(r.out, Version_Line()) << r.err;
    // Debian's own checks find no error (the warnings left are the README's).
    // Lintian leaves its ELF caches in TMPDIR: here, not in /tmp.
    r = Run_Shell(out.path, "TMPDIR='" + out.path.string() + "' lintian --no-cfg --fail-on error '" + deb.string() + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(Shipped, TheManualPageIsCleanAndNamesEveryOption) {
    const fs::path page = fs::path(TOLVANE_BUILD_DIR) / "tolvane.1";
    Shell r = Run_Shell(TOLVANE_SOURCE_DIR, "groff -man -ww -z '" + page.string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "groff warns";
    r = Run_Shell(TOLVANE_SOURCE_DIR, "'" + kTolvane + "' --help");
    ASSERT_EQ(r.status, 0);
    const std::string text = Read_File(page);
    const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> options;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), option), end; it != end; ++it) options.insert(it->str());
    EXPECT_GE(options.size(), 15u);
    for (const std::string& o : options) {
        std::string roff;
        for (char c : o) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(text.find(roff), std::string::npos) << o << " is missing from the manual page";
    }
    for (const char* section : {"SYNOPSIS", "KEYS", "MOUSE", "COMMAND LINE", "ENVIRONMENT", "FILES", "EXIT STATUS",
                                "EXAMPLES"}) {
        EXPECT_NE(text.find(std::string(".SH ") + section + "\n"), std::string::npos) << section;
    }
    // The page's header names the version the program reports, the project's.
    r = Run_Shell(TOLVANE_SOURCE_DIR, "'" + kTolvane + "' --version");
    ASSERT_FALSE(r.out.empty());
    const std::string version = r.out.substr(0, r.out.find('\n'));
    EXPECT_NE(text.find(".TH TOLVANE 1 \"2026\" \"" + version + "\""), std::string::npos) << version;
}

// Every option --help lists, which come from one table, is offered by the
// completion after "--".
TEST(Shipped, TheCompletionOffersEveryOptionOfTheHelp) {
    const Shell help = Run_Shell(TOLVANE_SOURCE_DIR, "'" + kTolvane + "' --help");
    ASSERT_EQ(help.status, 0);
    const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> listed;
    for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) listed.insert(it->str());
    const std::string script = std::string(TOLVANE_SOURCE_DIR) + "/completion/tolvane";
    // Stands in for bash's own call: it fills COMP_WORDS and COMP_CWORD, runs _tolvane and prints
    // COMPREPLY one entry to a line. Word 0 is the command and word 1 the "--" being completed.
    const Shell offered = Run_Shell(TOLVANE_SOURCE_DIR, "bash -c 'source \"" + script +
                                                            "\"; COMP_WORDS=(tolvane --); COMP_CWORD=1; _tolvane; "
                                                            "printf \"%s\\n\" \"${COMPREPLY[@]}\"'");
    ASSERT_EQ(offered.status, 0) << offered.err;
    std::set<std::string> completed;
    std::istringstream lines(offered.out);
    for (std::string line; std::getline(lines, line);) completed.insert(line);
    // The check goes one way: the completion may offer more than the help lists, but not less.
    for (const std::string& o : listed) EXPECT_TRUE(completed.count(o)) << o << " is not completed";
}

// The completion keeps its own list of the type codes: it is the table's,
// column by column as the grid reads, then "auto".
TEST(Shipped, TheCompletionOffersTheTypesOfTheTable) {
    std::string codes;
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 10; ++row)
            if (const rom::CartType* type = rom::cart_type_at(col, row)) codes += std::string(type->code) + " ";
    const std::string script = std::string(TOLVANE_SOURCE_DIR) + "/completion/tolvane";
    const Shell offered = Run_Shell(TOLVANE_SOURCE_DIR, "bash -c 'source \"" + script +
                                                            "\"; COMP_WORDS=(tolvane --type \"\"); COMP_CWORD=2; "
                                                            "_tolvane; echo \"${COMPREPLY[*]}\"'");
    ASSERT_EQ(offered.status, 0) << offered.err;
    EXPECT_EQ(offered.out, codes + "auto\n");
}

// The completion as bash calls it: the words so far, the word being completed.
TEST(Shipped, BashCompletionOffersCommandsOptionsAndValues) {
    const std::string script = std::string(TOLVANE_SOURCE_DIR) + "/completion/tolvane";
    struct Case { const char* words; const char* offered; };
    const Case cases[] = {
        {"tolvane \"\"", "send dump resolve info watch try settings types"},
        {"tolvane t", "try types"},
        {"tolvane try --", "--emulator --dry-run --help"},
        {"tolvane watch --tr", "--try"},
        {"tolvane send --tr", ""},
        {"tolvane --emulator fake try RO", "ROMS"},
        {"tolvane w", "watch"},
        {"tolvane --type a", "auto"},
        {"tolvane --force --t", "--type --tool --try"},
        {"tolvane info --", "--json"},
        {"tolvane types --", "--json"},
        {"tolvane settings --j", "--json"},
        {"tolvane send --j", ""},
        {"tolvane dump --o", ""},
        {"tolvane resolve --", "--help"},
        {"tolvane watch --on", "--once"},
        {"tolvane --dry-run s", "send settings"},
        {"tolvane --dry-r", "--dry-run"},
        {"tolvane --port \"\"", "1 2 3"},
        {"tolvane --type 78s", "78S4 78SG 78S9"},
        {"tolvane --read-mode \"\"", "normal bank"},
        {"tolvane --write-addr c", "custom"},
        {"tolvane --port 2 send RO", "ROMS"},
        {"tolvane resolve \"\"", ""},
        // A setting where it changes the transfer, and watch --try as a command of its own.
        {"tolvane send --rea", ""},
        {"tolvane dump --rea", "--read-mode"},
        {"tolvane send --dou", "--double"},
        {"tolvane dump --dou", ""},
        {"tolvane watch --ty", ""},
        {"tolvane watch --try --e", "--emulator"},
        {"tolvane --try watch --to", ""},
        {"tolvane watch --try RO", "ROMS"},
    };
    TempDir dir{"cli-completion"};
    ASSERT_FALSE(dir.path.empty());
    fs::create_directories(dir.path / "ROMS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const std::string command = "bash -c 'source \"" + script + "\"; COMP_WORDS=(" + c.words +
                                    "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tolvane; echo \"${COMPREPLY[*]}\"'";
        const Shell r = Run_Shell(dir.path, command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.offered) + "\n");
    }
}

}  // namespace
