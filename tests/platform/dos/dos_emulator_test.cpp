// DOS programs run under a DOS emulator: Debian's dosbox, headless, with DOS
// programs of our own. What a DOS program is; the tail arrives byte for byte,
// the DOS path opens the host file meant, a dump lands where it was named,
// the exit code comes back, and an emulator that is missing or fails says so.
// Every run's private tree is gone afterwards (checked after each test).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_emulator.h"
#include "platform/dos/dos_emulator_fixture.h"
#include "platform/dos/exec_fixture.h"
#include "support/dos_programs.h"
#include "support/fresh_machine.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using dos_emulator_fixture::DosEmulator;
using dos_emulator_fixture::Fake_Emulator;
using dos_emulator_fixture::Read;
using dos_emulator_fixture::Tree;
using dos_emulator_fixture::Write;
using exec_fixture::ScopedEnv;
using platform::dos::DosRun;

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
