// The system's own tool on Linux, end to end: a DOS 7800CTRL.EXE (our own, in
// nasm) under Debian's dosbox, from the screen, send, dump and watch. Its tail
// arrives byte for byte, its DOS path opens the host file Tolvane means where
// long names collide, its output and status show, its dump lands where it was
// named, and an emulator that fails says so.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "support/dos_programs.h"
#include "support/e2e_views.h"
#include "support/spawned.h"
#include "support/sticky_links.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dos_programs::Digest_Line;
using dos_programs::Tail_Line;

const char kNoPort[] = "dosbox has no parallel port: the tool runs but cannot reach the cartridge";
const char kNoKeys[] = "dosbox takes no keys from here: keys typed while the tool runs do not reach it";
const char kPrompt[] = "*** Press a Key to Continue ***";

// 4K that the type detection calls a 2600 4K game, led by a mark of its own.
std::string Image(const std::string& mark) {
    std::string bytes(4096, '\xEA');
    bytes.replace(0, mark.size(), mark);
    bytes[0xFFC] = '\x00';
    bytes[0xFFD] = '\xF0';
    return bytes;
}

// The DOS path Tolvane gives a host file of the workspace, as the selector lists it.
std::string Dos_Path(const fs::path& drive_c, const fs::path& file) {
    platform::dos::configure_drives(("C=" + drive_c.string()).c_str());
    std::string dos_path;
    platform::dos::dos_path_for(file.string(), dos_path);
    platform::dos::configure_drives(nullptr);
    return dos_path;
}

class DosTool : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dos_programs::Dosbox_On_Path()) << "dosbox is a test dependency: make deps installs it";
        ASSERT_FALSE(dir_.path.empty());
        ASSERT_FALSE(runtime_.path.empty());
        fs::create_directories(dir_.path / "ROMS");
        // Folders whose long names collide as the ROMs' do.
        fs::create_directories(dir_.path / "DUMPS" / "Star Drift (2K demo)");
        fs::create_directories(dir_.path / "DUMPS" / "Star Drift v2");
        std::ofstream(dir_.path / "ROMS" / "Star Drift (2K demo).a26", std::ios::binary) << Image("demo");
        std::ofstream(dir_.path / "ROMS" / "Star Drift v2.a26", std::ios::binary) << Image("version 2");
    }
    void TearDown() override {
        Kill_Group(pid_);
        EXPECT_TRUE(fs::is_empty(runtime_.path)) << "a run's private tree was left behind";
    }

    // The DOS program as 7800CTRL.EXE, without an execute bit, as copied from DOS media.
    void Install(const char* program) const {
        const fs::path tool = dir_.path / "7800CTRL.EXE";
        fs::copy_file(dos_programs::Program(program), tool, fs::copy_options::overwrite_existing);
        ::chmod(tool.c_str(), 0644);
    }
    std::vector<std::string> Env(std::vector<std::string> more = {}) const {
        more.push_back("PATH=/usr/bin:/bin");
        more.push_back("XDG_RUNTIME_DIR=" + runtime_.path.string());
        more.push_back("HOME=" + runtime_.path.string());
        // The emulator's database of known images is kept in the cache
        // directory, apart from the runtime tree the tests look at.
        more.push_back("XDG_CACHE_HOME=" + (logs_.path / "cache").string());
        return more;
    }
    // tolvane with `args` in the workspace; its status, and its output and errors in out.txt.
    int Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.begin(), TOLVANE_BINARY);
        pid_ = Spawn(args, Env(std::move(env)), dir_.path, logs_.path / "out.txt");
        return Wait_Ended(pid_, 30s);
    }
    std::string Out() const { return Read_File(logs_.path / "out.txt"); }

    // The screen, started in the workspace with its environment.
    void Start_Screen(VtermSession& s, VtermSession::Env more = {}) {
        more["XDG_RUNTIME_DIR"] = runtime_.path.string();
        more["TOLVANE_DRIVES"] = "C=" + dir_.path.string();
        more["PATH"] = "/usr/bin:/bin";
        ASSERT_TRUE(s.start({TOLVANE_BINARY}, more, dir_.path.string()));
        ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
    }

    TempDir dir_{"dos-tool"};
    TempDir logs_{"dos-tool-logs"};
    TempDir runtime_{"dos-tool-runtime"};
    pid_t pid_ = -1;
};

// The row on which `text` begins, or -1.
int Row_Of(const VtermSession& s, const std::string& text) {
    for (int row = 0; row < 25; ++row) {
        if (s.row_text(row).find(text) != std::string::npos) return row;
    }
    return -1;
}

TEST_F(DosTool, OnTheScreenItsOutputAndStatusShowAndWhatCannotReachItIsSaid) {
    Install("TAIL3.EXE");
    const std::string tail = "-f -tSEND " + Dos_Path(dir_.path, dir_.path / "ROMS" / "Star Drift v2.a26");
    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Choose_By_Path(s, "s", tail.substr(10)));
    ASSERT_TRUE(s.wait_contains(kPrompt, 20s)) << s.dump();
    // The notes before the run in yellow, the tool's own line, its status in red.
    const int port = Row_Of(s, kNoPort), keys = Row_Of(s, kNoKeys), echo = Row_Of(s, Tail_Line(tail)),
              status = Row_Of(s, "7800CTRL.EXE ended with status 3");
    ASSERT_GE(port, 0) << s.dump();
    EXPECT_EQ(keys, port + 1) << s.dump();
    EXPECT_EQ(echo, keys + 1) << s.dump();
    EXPECT_EQ(status, echo + 1) << s.dump();
    EXPECT_EQ(s.cell(0, port).fg, 11) << "yellow";
    EXPECT_EQ(s.cell(0, status).fg, 9) << "bright red";
    s.send(" ");
    ASSERT_TRUE(s.wait_text(73, 24, "Quit")) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

// The two long names share their first six characters: the digest on the
// screen is the one of the file chosen.
TEST_F(DosTool, OnTheScreenTheFileChosenIsTheFileTheToolReads) {
    Install("DIGEST.EXE");
    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_Screen(s));
    for (const char* name : {"Star Drift v2.a26", "Star Drift (2K demo).a26"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(Choose_By_Path(s, "s", Dos_Path(dir_.path, dir_.path / "ROMS" / name)));
        ASSERT_TRUE(s.wait_contains(kPrompt, 20s)) << s.dump();
        EXPECT_GE(Row_Of(s, Digest_Line(Read_File(dir_.path / "ROMS" / name))), 0) << s.dump();
        s.send(" ");
        ASSERT_TRUE(s.wait_text(73, 24, "Quit")) << s.dump();
    }
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

TEST_F(DosTool, OnTheScreenADumpReplacesTheFileAfterYes) {
    Install("DUMPER.EXE");
    const fs::path dump = dir_.path / "DUMPS" / "Star Drift v2.a26";
    std::ofstream(dump, std::ios::binary) << "an older dump";
    std::ofstream(dir_.path / "DUMPS" / "Star Drift (2K demo).a26", std::ios::binary) << "the demo's dump";
    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Choose_By_Path(s, "c", Dos_Path(dir_.path, dump)));
    ASSERT_TRUE(s.wait_contains("exists. Replace it? (Y/N)")) << s.dump();
    s.send("y");
    ASSERT_TRUE(s.wait_contains(kPrompt, 20s)) << s.dump();
    EXPECT_GE(Row_Of(s, "DUMPED"), 0) << s.dump();
    EXPECT_GE(Row_Of(s, "4,096 bytes"), 0) << "what came back is read as any dump: " << s.dump();
    EXPECT_TRUE(Read_File(dump) == dos_programs::Dump_Bytes());
    EXPECT_EQ(Read_File(dir_.path / "DUMPS" / "Star Drift (2K demo).a26"), "the demo's dump");
    s.send(" ");
    ASSERT_TRUE(s.wait_text(73, 24, "Quit")) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

// An emulator that cannot start, and Ctrl+C while the tool runs: one red line
// each, never a tool that ran and ended well.
TEST_F(DosTool, OnTheScreenAnEmulatorThatFailsOrIsEndedGetsOneRedLine) {
    TempDir bin{"dos-tool-bin"};
    const fs::path failing = bin.path / "dosbox";
    std::ofstream(failing) << "#!/bin/sh\necho 'Unable to init SDL: No available video device' >&2\nexit 1\n";
    ::chmod(failing.c_str(), 0755);
    Install("WAITER.EXE");
    const struct {
        const char* name;
        std::string emulator;
        bool interrupt;
        std::string line;
    } cases[] = {
        {"cannot start", failing.string(), false,
         "7800CTRL.EXE could not be started: dosbox ended with status 1 before it ran the program: Unable to init SDL: "
         "No available video device"},
        {"Ctrl+C", "", true, "7800CTRL.EXE was ended by Ctrl+C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VtermSession s;
        VtermSession::Env env;
        if (!c.emulator.empty()) env["TOLVANE_DOS"] = c.emulator;
        ASSERT_NO_FATAL_FAILURE(Start_Screen(s, env));
        ASSERT_NO_FATAL_FAILURE(Choose_By_Path(s, "s", Dos_Path(dir_.path, dir_.path / "ROMS" / "Star Drift v2.a26")));
        if (c.interrupt) {
            ASSERT_TRUE(s.wait_contains("WAITING", 20s)) << s.dump();
            s.send("\x03");
        }
        ASSERT_TRUE(s.wait_contains(kPrompt, 20s)) << s.dump();
        std::string shown;
        const int first = Row_Of(s, c.line.substr(0, 30));
        ASSERT_GE(first, 0) << s.dump();
        for (int row = first; row < first + 3; ++row) shown += s.row_text(row);
        EXPECT_NE(shown.find(c.line.substr(c.line.size() - 20)), std::string::npos) << s.dump();
        EXPECT_EQ(s.cell(0, first).fg, 9) << "bright red";
        EXPECT_EQ(Row_Of(s, "DONE"), -1) << s.dump();
        s.send(" ");
        ASSERT_TRUE(s.wait_text(73, 24, "Quit")) << s.dump();
        ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
    }
}

TEST_F(DosTool, SendHandsTheToolTheFileMeantAndItsStatusIsTolvanes) {
    Install("DIGEST.EXE");
    for (const char* name : {"Star Drift v2.a26", "Star Drift (2K demo).a26"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run({"send", "ROMS/" + std::string(name)}), 0) << Out();
        EXPECT_EQ(Out(), std::string("tolvane: ") + kNoPort + "\ntolvane: " + kNoKeys + "\n" +
                             Digest_Line(Read_File(dir_.path / "ROMS" / name)) + "\n");
    }
    Install("TAIL3.EXE");
    EXPECT_EQ(Run({"send", "--port", "2", "ROMS/Star Drift v2.a26"}), 3);
    EXPECT_NE(Out().find(Tail_Line("-l2 -f -tSEND " + Dos_Path(dir_.path, dir_.path / "ROMS" / "Star Drift v2.a26"))),
              std::string::npos)
        << Out();
}

TEST_F(DosTool, DumpWritesANewFileOrOneThatIsThereWithForce) {
    Install("DUMPER.EXE");
    const fs::path dumps = dir_.path / "DUMPS" / "Star Drift v2";
    std::ofstream(dumps / "keep.bin") << "untouched";
    EXPECT_EQ(Run({"dump", "DUMPS/Star Drift v2/NEW.BIN"}), 0) << Out();
    EXPECT_TRUE(Read_File(dumps / "NEW.BIN") == dos_programs::Dump_Bytes());
    EXPECT_NE(Out().find("DUMPED\n"), std::string::npos) << Out();
    EXPECT_NE(Out().find("4,096 bytes"), std::string::npos) << "the dump's lines: " << Out();
    EXPECT_EQ(Read_File(dumps / "keep.bin"), "untouched");
    EXPECT_EQ(std::distance(fs::directory_iterator(dumps), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::is_empty(dir_.path / "DUMPS" / "Star Drift (2K demo)"));
    // Over one of two files whose long names collide, with --force.
    std::ofstream(dir_.path / "DUMPS" / "Star Drift v2.a26") << "an older dump";
    std::ofstream(dir_.path / "DUMPS" / "Star Drift (2K demo).a26") << "the demo's dump";
    EXPECT_EQ(Run({"dump", "DUMPS/Star Drift v2.a26"}), 1) << Out();
    EXPECT_EQ(Run({"dump", "--force", "DUMPS/Star Drift v2.a26"}), 0) << Out();
    EXPECT_TRUE(Read_File(dir_.path / "DUMPS" / "Star Drift v2.a26") == dos_programs::Dump_Bytes());
    EXPECT_EQ(Read_File(dir_.path / "DUMPS" / "Star Drift (2K demo).a26"), "the demo's dump");
}

// Tolvane puts the DOS tool's dump in place itself: a link another user left
// in /tmp must not hand root's files to it, as the virtual cartridge refuses.
TEST_F(DosTool, AsRootADumpFollowsNoLinkAnotherUserLeftInAStickyFolderAnyoneWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make links of other users: run the suite as root";
    Install("DUMPER.EXE");
    const fs::path precious = dir_.path / "private" / "precious";
    fs::create_directories(precious.parent_path());
    fs::permissions(precious.parent_path(), fs::perms(0700));
    for (const sticky_links::Case& k : sticky_links::kCases) {
        SCOPED_TRACE(k.name);
        std::ofstream(precious, std::ios::binary | std::ios::trunc) << "root's own";
        const fs::path shared = dir_.path / "shared", link = shared / "TARGET.BIN";
        fs::create_directories(shared);
        ::chmod(shared.c_str(), k.folder_bits);
        ASSERT_EQ(::chown(shared.c_str(), k.folder_owner, 0), 0);
        fs::create_symlink(precious, link);
        ASSERT_EQ(::lchown(link.c_str(), k.link_owner, k.link_owner), 0);
        const int status = Run({"dump", "--force", "shared/TARGET.BIN"});
        if (k.followed) {
            EXPECT_EQ(status, 0) << Out();
            EXPECT_TRUE(Read_File(precious) == dos_programs::Dump_Bytes()) << Out();
        } else {
            EXPECT_NE(status, 0) << Out();
            EXPECT_TRUE(Read_File(precious) == "root's own") << "the file the link names was written";
            EXPECT_NE(Out().find("TARGET.BIN cannot be written: a link another user made in a folder anyone writes"),
                      std::string::npos)
                << Out();
            EXPECT_EQ(Out().find("DUMPED"), std::string::npos) << "refused before the tool ran: " << Out();
        }
        fs::remove_all(shared);
    }
}

// A reader of the output that goes away ends the output, not Tolvane: the
// tool runs to its end and its status is the command's.
TEST_F(DosTool, AReaderThatGoesAwayEndsTheOutputNotTheRun) {
    Install("TAIL3.EXE");
    pid_ = Spawn({"/bin/bash", "-c", std::string(TOLVANE_BINARY) + " send 'ROMS/Star Drift v2.a26' | true; exit ${PIPESTATUS[0]}"},
                 Env(), dir_.path, logs_.path / "out.txt");
    EXPECT_EQ(Wait_Ended(pid_, 30s), 3) << Out();
}

TEST_F(DosTool, AMissingEmulatorIsOneLineAndNoRun) {
    Install("TAILECHO.EXE");
    EXPECT_EQ(Run({"send", "ROMS/Star Drift v2.a26"}, {"TOLVANE_DOS=/nonexistent/dosbox"}), 126);
    EXPECT_EQ(Out(), "tolvane: 7800CTRL.EXE could not be started: a DOS program, and TOLVANE_DOS names "
                     "/nonexistent/dosbox, which was not found\n");
    EXPECT_EQ(Run({"send", "ROMS/Star Drift v2.a26"}, {"PATH=/nonexistent"}), 126);
    EXPECT_NE(Out().find("none of dosemu, dosbox-x and dosbox is on the PATH"), std::string::npos) << Out();
}

// A run killed outright leaves its private tree (the tool and a copy of the
// image in it): the next run removes it, and leaves another run's alone.
TEST_F(DosTool, AKilledRunLeavesNoTreePastTheNextRun) {
    // Long enough that an emulator left running would still be running.
    Install("LONGWAIT.EXE");
    pid_ = Spawn({TOLVANE_BINARY, "send", "ROMS/Star Drift v2.a26"}, Env(), dir_.path, logs_.path / "out.txt");
    ASSERT_TRUE(Wait_Until([&] { return Out().find("WAITING") != std::string::npos; }, 20s)) << Out();
    const std::vector<pid_t> emulators = Children_Of(pid_);
    ASSERT_FALSE(emulators.empty()) << "the emulator runs as Tolvane's child";
    // Tolvane alone, killed outright: the emulator, which ran the tool for it, goes too.
    ::kill(pid_, SIGKILL);
    EXPECT_EQ(Wait_Ended(pid_, 10s), 128 + SIGKILL);
    for (const pid_t emulator : emulators) {
        EXPECT_TRUE(Wait_Until([&] { return !Process_Running(emulator); }, 10s)) << "the emulator outlived Tolvane";
    }
    ASSERT_FALSE(fs::is_empty(runtime_.path)) << "the killed run's tree";
    const fs::path killed = fs::directory_iterator(runtime_.path)->path();
    // One that is no run's tree, and a live run's (this test's own process).
    const fs::path foreign = runtime_.path / "tolvane-dos.kept";
    const fs::path live = runtime_.path / ("tolvane-dos." + std::to_string(::getpid()) + ".LiVe00");
    fs::create_directories(foreign / "drives");
    fs::create_directories(live / "drives");
    Install("TAILECHO.EXE");
    EXPECT_EQ(Run({"send", "ROMS/Star Drift v2.a26"}), 0) << Out();
    EXPECT_FALSE(fs::exists(killed)) << "the killed run's tree is still there";
    EXPECT_TRUE(fs::exists(foreign / "drives"));
    EXPECT_TRUE(fs::exists(live / "drives"));
    fs::remove_all(foreign);
    fs::remove_all(live);
}

// The watch hands the DOS tool the bytes it checked, under the DOS path of the tail.
TEST_F(DosTool, WatchSendsTheBytesItCheckedEachTimeTheFileIsWritten) {
    Install("DIGEST.EXE");
    const fs::path game = dir_.path / "ROMS" / "Star Drift v2.a26";
    pid_ = Spawn({TOLVANE_BINARY, "watch", "--once", "ROMS/Star Drift v2.a26"}, Env(), dir_.path, logs_.path / "out.txt");
    ASSERT_GT(pid_, 0);
    std::this_thread::sleep_for(500ms);
    const std::string written = Image("build 2");
    std::ofstream(game, std::ios::binary | std::ios::trunc) << written;
    EXPECT_EQ(Wait_Ended(pid_, 30s), 0) << Out();
    EXPECT_NE(Out().find(Digest_Line(written) + "\n"), std::string::npos) << Out();
    EXPECT_NE(Out().find(": sent\n"), std::string::npos) << Out();
    EXPECT_NE(Out().find(kNoPort), std::string::npos) << "said once before the first send: " << Out();
}

}  // namespace
