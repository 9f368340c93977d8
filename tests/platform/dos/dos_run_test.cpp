// How a DOS tool's run under its emulator ends, and what becomes of the file
// it was named for: put in place only when the tool ended by itself, said in
// words when it cannot be, refused before the run when two host files would
// stand under one DOS path; Ctrl+C and a stop said as the user's.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_emulator_fixture.h"
#include "platform/runtime.h"
#include "support/dos_programs.h"
#include "support/spawned.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using dos_emulator_fixture::DosEmulator;
using dos_emulator_fixture::Fake_Emulator;
using dos_emulator_fixture::Read;
using dos_emulator_fixture::Tree;
using dos_emulator_fixture::Write;
using platform::dos::DosRun;
using platform::dos::NamedFile;
using namespace std::chrono_literals;

// A tool that ended, whose file cannot be put where it was named (its folder
// gone while it ran, a directory in its place): the run says so after the
// tool's name, and leaves nothing half made beside the target.
TEST_F(DosEmulator, AFileThatCannotBePutInPlaceIsSaid) {
    Install("DUMPER.EXE");
    fs::create_directories(At("CART.BIN"));
    const struct {
        const char* name;
        const char* dos_path;
        fs::path target;
        const char* why;
    } cases[] = {
        {"its folder gone", "C:\\GONE\\CART.BIN", At("GONE/CART.BIN"), "No such file or directory"},
        {"a directory in its place", "C:\\CART.BIN", At("CART.BIN"), "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = Tree(dir_.path());
        DosRun dos;
        dos.files.push_back({c.dos_path, c.target.string(), true, std::nullopt});
        EXPECT_EQ(Run(std::string("-f -tTEST ") + c.dos_path, dos), "DUMPED\n");
        EXPECT_EQ(outcome_.error, 0) << outcome_.words;
        EXPECT_EQ(platform::dos::exit_status().how, platform::dos::kEndedInEmulator);
        EXPECT_EQ(platform::dos::exit_words(),
                  "ran, but what it wrote could not be put at " + c.target.string() + ": " + c.why);
        EXPECT_EQ(Tree(dir_.path()), before);
    }
}

// Two DOS paths that are one to DOS, standing for two host files (two files
// of the tail, or a file and the tool itself), would open one file in the
// emulator: refused before anything runs. The same host file twice is one.
TEST_F(DosEmulator, TwoHostFilesUnderOneDosPathAreRefused) {
    Install("DIGEST.EXE");
    Write(At("one.bin"), "one");
    Write(At("two.bin"), "two");
    const auto file = [&](const char* dos_path, const char* host) {
        return NamedFile{dos_path, At(host).string(), false, std::nullopt};
    };
    const struct {
        const char* name;
        std::vector<NamedFile> files;
        std::string words;
    } cases[] = {
        {"two files of the tail", {file("C:\\GAME.BIN", "one.bin"), file("c:\\game.bin", "two.bin")},
         "c:\\game.bin would stand for two files in dosbox"},
        {"a file and the tool", {file("c:\\7800ctrl.exe", "one.bin")},
         "c:\\7800ctrl.exe would stand for two files in dosbox"},
        {"one file twice", {file("C:\\GAME.BIN", "one.bin"), file("c:\\game.bin", "one.bin")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DosRun dos;
        dos.files = c.files;
        const std::string out = Run("-f -tSEND C:\\GAME.BIN", dos);
        EXPECT_EQ(outcome_.words, c.words);
        EXPECT_EQ(outcome_.error != 0, !c.words.empty());
        EXPECT_EQ(out, c.words.empty() ? dos_programs::Digest_Line("one") + "\n" : "");
    }
}

// The file a run's tree holds under `name` once it has `size` bytes, or an empty path.
fs::path Staged_File(const fs::path& runtime, const std::string& name, uintmax_t size) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(runtime, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->path().filename() == name && fs::file_size(it->path(), ec) == size) return it->path();
    }
    return {};
}

// A tool that never ended may have written part of its file: the file named
// stays as it was, whether the emulator was killed or stopped on the
// session's request, and the run says how it ended.
TEST_F(DosEmulator, AToolThatDidNotEndLeavesTheFileNamedAsItWas) {
    Install("HALFDUMP.EXE");
    const struct {
        const char* name;
        std::function<void(pid_t emulator)> end;
        const char* words;
    } cases[] = {
        {"the emulator killed", [](pid_t emulator) { ::kill(emulator, SIGKILL); }, "did not end: dosbox ended first"},
        // As a stop signal comes: its handler notes the request, and the wait it breaks looks at it.
        {"a stop asked for", [main = ::pthread_self()](pid_t) { ::pthread_kill(main, SIGUSR1); }, "was ended by Ctrl+C"},
    };
    struct sigaction stop {}, saved {};
    stop.sa_handler = [](int) { platform::request_termination(); };
    ::sigaction(SIGUSR1, &stop, &saved);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(At("CART.BIN"), "an older dump");
        DosRun dos;
        dos.files.push_back({"C:\\CART.BIN", At("CART.BIN").string(), true, std::nullopt});
        bool ended = false;
        std::thread ender([&] {
            // Half the dump written and closed in the run's tree: the tool is waiting.
            if (!Wait_Until([&] { return !Staged_File(runtime_.path, "CART.BIN", 2048).empty(); }, 20s)) return;
            for (const pid_t child : Children_Of(::getpid())) {
                if (Proc_Stat(child).field(2) == "dosbox") c.end(child);
            }
            ended = true;
        });
        EXPECT_EQ(Run("-f -tTEST C:\\CART.BIN", dos), "WAITING\n");
        ender.join();
        platform::clear_termination_request();
        ASSERT_TRUE(ended) << "the tool never wrote its first half";
        EXPECT_EQ(outcome_.error, 0) << outcome_.words;
        EXPECT_TRUE(Read(At("CART.BIN")) == "an older dump") << Read(At("CART.BIN")).size() << " bytes";
        EXPECT_EQ(platform::dos::exit_status().how, platform::dos::kEndedInEmulator);
        EXPECT_EQ(platform::dos::exit_words(), c.words);
    }
    ::sigaction(SIGUSR1, &saved, nullptr);
}

// The keyboard's interrupt reaches an emulator on the caller's terminal as it
// reaches Tolvane: one it ends, before or while the tool runs, was ended by
// the user, not a failure to start.
TEST_F(DosEmulator, AnEmulatorEndedBySigintWasEndedByCtrlC) {
    Install("TAILECHO.EXE");
    TempDir bin{"dos-bin"};
    platform::dos::set_dos_emulator(Fake_Emulator(bin.path, "dosbox", "kill -INT $$\n").string(), "TOLVANE_DOS");
    EXPECT_EQ(Run("-f"), "");
    EXPECT_EQ(outcome_.error, 0) << outcome_.words;
    EXPECT_EQ(platform::dos::exit_status().how, platform::dos::kEndedInEmulator);
    EXPECT_EQ(platform::dos::exit_words(), "was ended by Ctrl+C");
}

}  // namespace
