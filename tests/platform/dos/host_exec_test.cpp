// Host programs with arguments of their own: found as a shell finds them,
// given their arguments whole, in the pseudo-terminal or started and ended.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/exec_fixture.h"
#include "platform/dos/host_exec.h"
#include "platform/runtime.h"
#include "support/fresh_machine.h"
#include "support/spawned.h"

namespace {

using exec_fixture::LaunchDir;
using exec_fixture::ScopedEnv;
using namespace std::chrono_literals;
namespace dos = platform::dos;

std::string Row(int row, int len) {
    std::string s;
    for (int col = 0; col < len; ++col) s += static_cast<char>(platform::pc().video.page(0)[row * 160 + col * 2]);
    return s;
}

TEST(HostProgram, FoundAsAShellFindsIt) {
    LaunchDir dir;
    std::filesystem::create_directories(dir.path() + "/a");
    std::filesystem::create_directories(dir.path() + "/b");
    std::filesystem::create_directories(dir.path() + "/c/emu");
    dir.write_file("a/emu", "#!/bin/sh\n", 0644);  // there, but not to be run
    dir.write_file("b/emu", "#!/bin/sh\n", 0755);
    dir.write_file("lone", "#!/bin/sh\n", 0644);
    struct Case {
        const char* what;
        std::string path_variable;
        std::string program;
        uint16_t error;
        std::string found;  // or the words of the error
    };
    const std::string d = dir.path();
    const Case cases[] = {
        {"the first that may run", d + "/a:" + d + "/c:" + d + "/b", "emu", dos::kNoError, d + "/b/emu"},
        {"only one that may not", d + "/a", "emu", dos::kAccessDenied, "not executable"},
        {"none", d + "/c", "emu", dos::kFileNotFound, ""},
        {"an empty entry is the working directory", ":" + d + "/a", "b/emu", dos::kNoError, d + "/b/emu"},
        {"a relative path, from the working directory", "", "b/emu", dos::kNoError, d + "/b/emu"},
        {"a directory", "", d + "/c/emu", dos::kAccessDenied, "a directory"},
        {"a path to nothing", "", d + "/none", dos::kFileNotFound, ""},
        {"no name", d, "", dos::kFileNotFound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv path("PATH", c.path_variable);
        std::string found;
        const dos::Outcome o = dos::find_host_program(c.program, found);
        EXPECT_EQ(o.error, c.error);
        if (c.error == dos::kNoError) {
            EXPECT_EQ(std::filesystem::path(found).lexically_normal(), std::filesystem::path(c.found));
        } else {
            EXPECT_EQ(o.words, c.found);
        }
    }
}

// In the pseudo-terminal the arguments arrive one by one, blanks and all,
// and the output is on the page.
TEST(HostProgram, InThePseudoTerminalItsArgumentsArriveWhole) {
    Fresh_Dos();
    LaunchDir dir;
    dir.write_file("emu", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\nexit 4\n", 0755);
    const dos::Outcome o = dos::exec_host(dir.path() + "/emu", {"-bs", "F8", "/a b/Game (PAL).bin"});
    EXPECT_TRUE(o.ok()) << o.words;
    const std::string shown = "[-bs][F8][/a b/Game (PAL).bin]";
    EXPECT_EQ(Row(0, static_cast<int>(shown.size()) + 1), shown + " ");
    EXPECT_EQ(dos::exit_status().how, dos::kEndedNormally);
    EXPECT_EQ(dos::exit_status().code, 4);
}

// Started, it runs until it ends or is ended; one deaf to SIGTERM is killed.
TEST(HostProgram, EndedWithSigtermThenSigkill) {
    LaunchDir dir;
    // Each says when its trap is set, in a file named after it.
    dir.write_file("polite", "#!/bin/sh\ntrap 'exit 7' TERM\n: > \"$0.ready\"\nwhile :; do sleep 0.02; done\n", 0755);
    dir.write_file("deaf", "#!/bin/sh\ntrap '' TERM\n: > \"$0.ready\"\nwhile :; do sleep 0.02; done\n", 0755);
    dir.write_file("brief", "#!/bin/sh\nexit 5\n", 0755);
    struct Case {
        const char* program;
        uint8_t how;
        uint8_t code;
    };
    const Case cases[] = {
        {"polite", dos::kEndedNormally, 7},
        {"deaf", dos::kEndedBySignal, SIGKILL},
        {"brief", dos::kEndedNormally, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        dos::HostProgram program;
        ASSERT_TRUE(program.start(dir.path() + "/" + c.program, {}).ok());
        const pid_t pid = program.pid();
        if (std::string(c.program) == "brief") {
            EXPECT_TRUE(program.wait(-1));
        } else {
            const std::string ready = dir.path() + "/" + c.program + ".ready";
            for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i) std::this_thread::sleep_for(10ms);
            ASSERT_TRUE(std::filesystem::exists(ready));
            EXPECT_TRUE(program.running());
            program.end(300ms);
        }
        EXPECT_FALSE(program.running());
        EXPECT_EQ(program.ended().how, c.how);
        EXPECT_EQ(program.ended().code, c.code);
        EXPECT_NE(::kill(pid, 0), 0) << "still there";
    }
}

// A wait ends when the stop descriptor is readable, the program still running.
TEST(HostProgram, AWaitEndsOnAStop) {
    LaunchDir dir;
    dir.write_file("long", "#!/bin/sh\nwhile :; do sleep 0.02; done\n", 0755);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    platform::Fd read_end(fds[0]), write_end(fds[1]);
    dos::HostProgram program;
    ASSERT_TRUE(program.start(dir.path() + "/long", {}).ok());
    ASSERT_EQ(::write(write_end.get(), "x", 1), 1);
    EXPECT_FALSE(program.wait(read_end.get()));
    EXPECT_TRUE(program.running());
    const pid_t pid = program.pid();
    program.end(2s);
    EXPECT_NE(::kill(pid, 0), 0);
}

// The program leads a group of its own: ending it ends what it started, even
// when it has already ended and left a child behind.
TEST(HostProgram, EndingItEndsItsWholeGroup) {
    LaunchDir dir;
    // The child notes its process id and runs until it is ended.
    dir.write_file("child", "#!/bin/sh\necho $$ > \"$0.pid\"\nwhile :; do sleep 0.02; done\n", 0755);
    dir.write_file("waits", "#!/bin/sh\n'" + dir.path() + "/child' &\nwait\n", 0755);
    dir.write_file("leaves", "#!/bin/sh\n'" + dir.path() + "/child' &\nexit 0\n", 0755);
    for (const char* launcher : {"waits", "leaves"}) {
        SCOPED_TRACE(launcher);
        std::filesystem::remove(dir.path() + "/child.pid");
        dos::HostProgram program;
        ASSERT_TRUE(program.start(dir.path() + "/" + launcher, {}).ok());
        EXPECT_EQ(::getpgid(program.pid()), program.pid());
        pid_t child = 0;
        for (int i = 0; i < 500 && child == 0; ++i) {
            std::ifstream(dir.path() + "/child.pid") >> child;
            if (child == 0) std::this_thread::sleep_for(10ms);
        }
        ASSERT_GT(child, 0);
        if (std::string(launcher) == "leaves") {
            EXPECT_TRUE(program.wait(-1));
        }
        program.end(2s);
        // Ended, and reaped by its new parent, or a zombie waiting for it.
        EXPECT_TRUE(Wait_Until([&] { return !Process_Running(child); }, 2s)) << "the child is left running";
    }
}

// Kept, its output goes to a file of its own, read back from the end; its
// input is never the caller's terminal.
TEST(HostProgram, ItsOutputKeptAndItsInputEmpty) {
    LaunchDir dir;
    dir.write_file("talks", "#!/bin/sh\necho one\necho two >&2\nread line && echo \"read $line\"\necho three\n", 0755);
    dos::HostProgram program;
    ASSERT_TRUE(program.start(dir.path() + "/talks", {}, dos::HostProgram::Output::kept).ok());
    EXPECT_TRUE(program.wait(-1));
    EXPECT_EQ(program.ended().code, 0);
    EXPECT_EQ(program.kept_output(1000), "one\ntwo\nthree\n");
    EXPECT_EQ(program.kept_output(6), "three\n");
    dos::HostProgram shared;
    EXPECT_EQ(shared.kept_output(1000), "");
}

}  // namespace
