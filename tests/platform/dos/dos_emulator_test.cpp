// DOS programs run under a DOS emulator: Debian's dosbox, headless, with DOS
// programs of our own. The tail arrives byte for byte, the DOS path opens the
// host file meant, a dump lands where it was named, the exit code comes back,
// and an emulator that is missing or fails says so. Every run's private tree
// is gone afterwards (checked after each test).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_emulator.h"
#include "platform/dos/exec_fixture.h"
#include "platform/runtime.h"
#include "support/dos_programs.h"
#include "support/fresh_machine.h"
#include "support/spawned.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using exec_fixture::LaunchDir;
using exec_fixture::ScopedEnv;
using platform::dos::DosRun;
using platform::dos::NamedFile;
using platform::dos::Outcome;
using namespace std::chrono_literals;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// What the calls in `run` wrote to standard output.
std::string Standard_Output_Of(const std::function<void()>& run) {
    std::fflush(stdout);
    TempDir capture{"dos-out"};
    const fs::path file = capture.path / "out";
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    run();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return Read(file);
}

// The names and contents of every file under `dir`, to see that nothing else changed.
std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        entries.push_back(fs::relative(e.path(), dir).string() + (e.is_regular_file() ? "=" + Read(e.path()) : "/"));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class DosEmulator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dos_programs::Dosbox_On_Path()) << "dosbox is a test dependency: make deps installs it";
        ASSERT_FALSE(runtime_.path.empty());
        platform::dos::set_dos_emulator("", "");
    }
    void TearDown() override {
        platform::dos::set_dos_emulator("", "");
        platform::dos::set_program_path("7800CTRL.EXE", "");
        // Each run's tree went with it.
        EXPECT_TRUE(fs::is_empty(runtime_.path)) << Tree(runtime_.path).size();
    }

    void Install(const char* program, const std::string& as = "7800CTRL.EXE") const {
        fs::copy_file(dos_programs::Program(program), fs::path(dir_.path()) / as, fs::copy_options::overwrite_existing);
        // Copied from DOS media, it has no execute bit.
        ::chmod((fs::path(dir_.path()) / as).c_str(), 0644);
    }
    fs::path At(const std::string& name) const { return fs::path(dir_.path()) / name; }

    // The tool run on the caller's streams; what it printed.
    std::string Run(const std::string& tail, const DosRun& dos = {}) {
        std::string out = Standard_Output_Of([&] { outcome_ = platform::dos::exec_attached("7800CTRL.EXE ", tail.c_str(), {}, dos); });
        return out;
    }

    TempDir runtime_{"dos-runtime"};
    ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path.string()};
    LaunchDir dir_;
    Outcome outcome_;
};

TEST_F(DosEmulator, TheTailArrivesAtPspByteForByte) {
    Install("TAILECHO.EXE");
    const std::string tails[] = {
        // The design's examples.
        "-f -tSEND C:\\ROMS\\GAME.BIN",
        "-f -tTEST C:\\DUMPS\\CART.BIN",
        "-l2 -n1F -wF000 -t26F6 C:\\X.BIN",
        "-l3 -f -d -w1000 -tSEND D:\\A\\B.BIN",
        // DOS's limit, nothing at all, and names in code page 437.
        std::string(126, 'x'),
        "",
        "-f -tSEND C:\\CAF\x90\\\x80LAN.BIN",
    };
    for (const std::string& tail : tails) {
        SCOPED_TRACE(tail);
        const std::string out = Run(tail);
        EXPECT_EQ(outcome_.error, 0) << outcome_.words;
        EXPECT_EQ(out, dos_programs::Tail_Line(tail) + "\n");
    }
}

TEST_F(DosEmulator, TheExitCodeIsTheToolsStatusWhateverItsNameOrBits) {
    Install("TAIL3.EXE");
    Run("-f");
    EXPECT_EQ(outcome_.error, 0) << outcome_.words;
    EXPECT_EQ(platform::dos::exit_status().how, platform::dos::kEndedNormally);
    EXPECT_EQ(platform::dos::exit_status().code, 3);

    // A .COM by its name, without the MZ mark, is a DOS program too.
    Install("TAILECHO.COM", "flash.com");
    platform::dos::set_program_path("7800CTRL.EXE", At("flash.com").string());
    EXPECT_EQ(Run("-f -tSEND C:\\A.BIN"), dos_programs::Tail_Line("-f -tSEND C:\\A.BIN") + "\n");
    EXPECT_EQ(platform::dos::exit_status().code, 0);
}

// Long names that collide in their 8.3 form: DOSBox would alias them its own
// way, in the order the host lists them. The digest printed is the file meant.
TEST_F(DosEmulator, TheTailsPathOpensTheHostFileMeantWhereLongNamesCollide) {
    Install("DIGEST.EXE");
    fs::create_directory(At("ROMS"));
    const std::string demo(2048, 'd'), v2(4096, 'v');
    Write(At("ROMS/Star Drift (2K demo).a26"), demo);
    Write(At("ROMS/Star Drift v2.a26"), v2);
    const struct {
        const char* name;
        const std::string& bytes;
    } files[] = {{"Star Drift v2.a26", v2}, {"Star Drift (2K demo).a26", demo}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::string dos_path;
        ASSERT_EQ(platform::dos::dos_path_for(At("ROMS/" + std::string(f.name)).string(), dos_path),
                  platform::dos::HostPathFit::named);
        DosRun dos;
        dos.files.push_back({dos_path, At("ROMS/" + std::string(f.name)).string(), false, std::nullopt});
        EXPECT_EQ(Run("-f -tSEND " + dos_path, dos), dos_programs::Digest_Line(f.bytes) + "\n");
        EXPECT_EQ(outcome_.error, 0) << outcome_.words;
    }
}

// The mode bits a new file is made with here: 666 less the process's mask.
mode_t New_File_Mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new file in one of two folders whose long names collide, and over one of
// two files whose long names collide; from a run's tree on the same file
// system (renamed into place) and on another (copied beside it, then renamed).
// The file replaced keeps its mode and, where this process may give it, its
// owner: a private dump stays private.
TEST_F(DosEmulator, ADumpLandsAtTheHostPathNamedAndNothingElseChanges) {
    Install("DUMPER.EXE");
    fs::create_directories(At("DUMPS/Star Drift (2K demo)"));
    fs::create_directories(At("DUMPS/Star Drift v2"));
    Write(At("DUMPS/Star Drift (2K demo).a26"), "the demo's dump");
    std::string other_fs = "/dev/shm/tolvane-dos-runtime-XXXXXX";
    ASSERT_NE(::mkdtemp(other_fs.data()), nullptr);
    const std::string runtimes[] = {runtime_.path.string(), other_fs};
    const std::string targets[] = {"DUMPS/Star Drift v2/cart.bin", "DUMPS/Star Drift v2.a26"};
    for (size_t i = 0; i < std::size(runtimes) * std::size(targets); ++i) {
        const std::string& runtime = runtimes[i / std::size(targets)];
        const std::string& target = targets[i % std::size(targets)];
        SCOPED_TRACE(runtime + " " + target);
        ScopedEnv tree("XDG_RUNTIME_DIR", runtime);
        Write(At("DUMPS/Star Drift v2.a26"), "an older dump");
        ::chmod(At("DUMPS/Star Drift v2.a26").c_str(), 0600);
        const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();  // as root, nobody's file
        ASSERT_EQ(::chown(At("DUMPS/Star Drift v2.a26").c_str(), owner, static_cast<gid_t>(-1)), 0);
        fs::remove(At("DUMPS/Star Drift v2/cart.bin"));
        const std::vector<std::string> before = Tree(dir_.path());
        std::string dos_path;
        ASSERT_EQ(platform::dos::dos_path_for(At(target).string(), dos_path), platform::dos::HostPathFit::named);
        DosRun dos;
        dos.files.push_back({dos_path, At(target).string(), true, std::nullopt});
        EXPECT_EQ(Run("-f -tTEST " + dos_path, dos), "DUMPED\n");
        EXPECT_EQ(outcome_.error, 0) << outcome_.words;
        EXPECT_TRUE(Read(At(target)) == dos_programs::Dump_Bytes());
        struct stat st {};
        ASSERT_EQ(::stat(At(target).c_str(), &st), 0);
        const bool replaced = target == "DUMPS/Star Drift v2.a26";
        EXPECT_EQ(st.st_mode & 07777, replaced ? 0600u : New_File_Mode()) << std::oct << st.st_mode;
        EXPECT_EQ(st.st_uid, replaced ? owner : ::geteuid());
        const auto without_target = [&](std::vector<std::string> entries) {
            std::erase_if(entries, [&](const std::string& e) { return e.rfind(target + "=", 0) == 0; });
            return entries;
        };
        EXPECT_EQ(without_target(Tree(dir_.path())), without_target(before));
        EXPECT_TRUE(fs::is_empty(runtime));
    }
    fs::remove(other_fs);
}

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

// A stand-in emulator: a shell script under the name of a row.
fs::path Fake_Emulator(const fs::path& dir, const std::string& name, const std::string& script) {
    const fs::path file = dir / name;
    std::ofstream(file) << "#!/bin/sh\n" << script;
    ::chmod(file.c_str(), 0755);
    return file;
}

TEST_F(DosEmulator, AnEmulatorMissingOrFailingIsSaidAndNothingRuns) {
    Install("TAILECHO.EXE");
    TempDir bin{"dos-bin"}, quiet_bin{"dos-bin"};
    const std::string failing = Fake_Emulator(bin.path, "dosbox", "echo 'SDL: no video device' >&2\nexit 1\n");
    const std::string quiet = Fake_Emulator(quiet_bin.path, "dosbox", "exit 0\n");
    const std::string missing = (bin.path / "nothing" / "dosbox").string();
    const struct {
        const char* name;
        std::string command;
        std::string path;  // PATH for the run
        std::string words;
    } cases[] = {
        {"named, not there", missing, "/usr/bin:/bin",
         "a DOS program, and TOLVANE_DOS names " + missing + ", which was not found"},
        {"named, none of the table's", "/usr/bin/qemu", "/usr/bin:/bin",
         "a DOS program, and TOLVANE_DOS names /usr/bin/qemu, which is none of dosemu, dosbox-x and dosbox"},
        {"none on PATH", "", bin.path.string() + "/nothing",
         "a DOS program, and none of dosemu, dosbox-x and dosbox is on the PATH: install dosbox, or name an emulator "
         "with TOLVANE_DOS"},
        {"fails to start", failing, "/usr/bin:/bin",
         "dosbox ended with status 1 before it ran the program: SDL: no video device"},
        {"never runs the program", "", quiet_bin.path.string(), "dosbox ended with status 0 before it ran the program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv path("PATH", c.path);
        platform::dos::set_dos_emulator(c.command, "TOLVANE_DOS");
        EXPECT_EQ(Run("-f"), "");
        EXPECT_NE(outcome_.error, 0);
        EXPECT_EQ(outcome_.words, c.words);
    }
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

// On the screen the output shows as it comes, not only once the program has ended.
TEST_F(DosEmulator, OnTheScreenTheOutputShowsWhileTheProgramRuns) {
    auto& host = Fresh_Dos();
    Install("WAITER.EXE");
    const size_t frames_before = host.frames().size();
    EXPECT_EQ(platform::dos::exec("7800CTRL.EXE ", "").error, 0);
    bool waiting_alone = false;
    for (size_t i = frames_before; i < host.frames().size(); ++i) {
        if (host.frames()[i].text(0, 0, 7) == "WAITING" && host.frames()[i].text(0, 1, 4) == "    ") waiting_alone = true;
    }
    EXPECT_TRUE(waiting_alone);
    ASSERT_FALSE(host.frames().empty());
    EXPECT_EQ(host.frames().back().text(0, 1, 4), "DONE");
}

TEST_F(DosEmulator, ThePlanSaysWhichEmulatorAndWhatReachesTheProgram) {
    Install("TAILECHO.EXE");
    platform::dos::DosPlan plan = platform::dos::dos_plan("7800CTRL.EXE ");
    EXPECT_TRUE(plan.dos);
    EXPECT_EQ(plan.emulator, "dosbox");
    EXPECT_FALSE(plan.port_passes);
    EXPECT_FALSE(plan.keys_reach);

    TempDir bin{"dos-bin"};
    platform::dos::set_dos_emulator(Fake_Emulator(bin.path, "dosbox-x", "exit 0\n").string(), "--dos");
    plan = platform::dos::dos_plan("7800CTRL.EXE ");
    EXPECT_EQ(plan.emulator, "dosbox-x");
    EXPECT_TRUE(plan.port_passes);

    // A host program runs as it always has.
    dir_.install_tool("7800CTRL.EXE");
    EXPECT_FALSE(platform::dos::dos_plan("7800CTRL.EXE ").dos);
}

// A DOS program by its first bytes, or by a .COM name; a Windows program
// begins as a DOS one does, but says "PE" where its header's 32-bit offset at
// 3Ch points: the host runs it (binfmt, wine), never a DOS emulator.
TEST(DosProgram, AnMzFileOrADotComIsOneAndAWindowsProgramIsNot) {
    // 64 bytes of an MZ header (or what `mark` says) with `offset` at 3Ch, and `tail` after them.
    const auto header = [](const char* mark, uint32_t offset, const std::string& tail) {
        std::string bytes(64, '\0');
        bytes.replace(0, 2, mark);
        for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<char>(offset >> (8 * i));
        return bytes + tail;
    };
    const std::string pe("PE\0\0", 4);
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        bool dos;
    } cases[] = {
        {"a DOS executable", "TOOL.EXE", header("MZ", 0, "code"), true},
        {"its mark the other way round", "TOOL.EXE", header("ZM", 0, "code"), true},
        {"one whose 3Ch points past its end", "TOOL.EXE", header("MZ", 0x1000, "code"), true},
        {"one shorter than a header", "TOOL.EXE", "MZ", true},
        {"a Windows program", "7800CTRL.EXE", header("MZ", 0x40, pe + "more"), false},
        {"a Windows program further on", "7800CTRL.EXE", header("MZ", 0x80, std::string(0x40, 'x') + pe), false},
        {"a Windows program named .COM", "FLASH.COM", header("MZ", 0x40, pe), false},
        {"a .COM by its name", "FLASH.COM", "\xEB\x01" "code", true},
        {"a host program", "7800CTRL.EXE", "\x7F" "ELF\x02\x01\x01", false},
    };
    TempDir dir{"dos-program"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path / c.file;
        Write(file, c.bytes);
        EXPECT_EQ(platform::dos::detail::is_dos_program(file.string()), c.dos);
        fs::remove(file);
    }
}

// The rows that cannot be run here: LPTn reaches the host's port as each
// emulator takes it (DOSBox-X its parport device and base address, dosemu2
// the range of the port's addresses).
TEST(EmulatorRows, ThePortGoesAsEachEmulatorTakesIt) {
    platform::dos::detail::EmulatorSetup setup;
    setup.drives = {{'C', "/stage/drives/C"}};
    setup.control_dir = "/stage/control";
    setup.current_directory = "\\";
    // The PC's usual addresses; a host whose kernel has the port gives its own.
    const struct {
        uint8_t port;
        const char* base;
        const char* last;
    } ports[] = {{1, "378", "37F"}, {2, "278", "27F"}, {3, "3BC", "3C3"}};
    for (const auto& p : ports) {
        SCOPED_TRACE(static_cast<int>(p.port));
        setup.port = p.port;
        const bool kernels = fs::exists("/proc/sys/dev/parport/parport" + std::to_string(p.port - 1) + "/base-addr");
        const auto* dosbox_x = platform::dos::detail::emulator_row_for("/opt/bin/dosbox-x");
        ASSERT_NE(dosbox_x, nullptr);
        const auto x = dosbox_x->start(setup);
        ASSERT_EQ(x.files.size(), 1u);
        const std::string parallel = "parallel" + std::to_string(p.port) + "=reallpt realport:/dev/parport" +
                                     std::to_string(p.port - 1) + " realbase:";
        EXPECT_NE(x.files[0].second.find(kernels ? parallel : parallel + p.base + "\n"), std::string::npos)
            << x.files[0].second;
        const auto emu = platform::dos::detail::emulator_row_for("dosemu")->start(setup);
        const std::string range = kernels ? "range 0x" : std::string("range 0x") + p.base + ",0x" + p.last;
        EXPECT_NE(std::find_if(emu.args.begin(), emu.args.end(),
                               [&](const std::string& a) { return a.find(range) != std::string::npos; }),
                  emu.args.end());
        EXPECT_EQ(platform::dos::detail::emulator_row_for("dosbox")->start(setup).files[0].second.find("parallel"),
                  std::string::npos);
    }
}

}  // namespace
