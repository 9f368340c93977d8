// The emulator run by the real program: from the file selector and the main
// screen in a pseudo-terminal, by watch --try on each write, and the real
// stella started headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/exec_fixture.h"
#include "rom/rom.h"
#include "support/e2e_views.h"
#include "support/rom_images.h"
#include "support/spawned.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Notes its arguments, says it runs, and stays until FAKE_HOLD is gone.
const char kHeldEmulator[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$FAKE_LOG\"\n"
    "echo fake emulator running\n"
    "while [ -e \"$FAKE_HOLD\" ]; do sleep 0.02; done\n";

// Notes each start and each SIGTERM with its process id, and runs until it
// is ended; with FAKE_DEAF it does not answer SIGTERM at all.
const char kRunningEmulator[] =
    "#!/bin/sh\n"
    "if [ -n \"$FAKE_DEAF\" ]; then trap '' TERM; else trap 'echo \"end $$\" >> \"$FAKE_LOG\"; exit 0' TERM; fi\n"
    "echo \"start $$ $*\" >> \"$FAKE_LOG\"\n"
    "while :; do sleep 0.02; done\n";

void Write(const fs::path& file, const std::string& bytes, fs::perms perms = fs::perms::none) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    if (perms != fs::perms::none) fs::permissions(file, perms);
}

std::string Bytes(const rom_images::Image& image) { return std::string(image.begin(), image.end()); }

// Every row's text, the cursor's place left out.
std::string Rows(const VtermSession& v) {
    std::string rows;
    for (int row = 0; row < v.rows(); ++row) rows += v.row_text(row) + "\n";
    return rows;
}

bool Process_Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Gone, or a zombie its new parent has not reaped yet: an orphan's end.
bool Ended_Or_Zombie(pid_t pid) { return !Process_Running(pid); }

// A launcher that starts the emulator `child` as its own child and waits for
// it, as flatpak, a desktop launcher or the user's own script does.
std::string Launcher_Of(const std::string& child) { return "#!/bin/sh\n'" + child + "' \"$@\" &\nwait\n"; }
// The emulator under it: notes its start with its process id, and runs until
// it is ended; deaf to SIGTERM or to a hangup when asked.
std::string Launched_Emulator(bool deaf_to_term, bool deaf_to_hangup) {
    return std::string("#!/bin/sh\n") + (deaf_to_term ? "trap '' TERM\n" : "") + (deaf_to_hangup ? "trap '' HUP\n" : "") +
           "echo \"start $$ $*\" >> \"$FAKE_LOG\"\n"
           "while :; do sleep 0.02; done\n";
}

const fs::perms kExecutable = fs::perms::owner_all;

// Tolvane on a drive C: with ROMS\GAME.BIN, the fixture tool and an emulator
// that holds until it is let go.
class TryOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(drive_c_.path.empty());
        ASSERT_FALSE(logs_.path.empty());
        fs::create_directories(drive_c_.path / "ROMS");
        // SuperChip RAM in every bank: a scheme its bytes show, which goes as -bs.
        rom_images::Image image = rom_images::Filler(8 * 1024);
        rom_images::WithSuperChip(image);
        const std::string scheme = rom::identify("GAME.BIN", image).scheme;
        ASSERT_EQ(scheme, "F8SC");
        Write(drive_c_.path / "ROMS" / "GAME.BIN", Bytes(image));
        expected_ = {"-bs", scheme, (drive_c_.path / "ROMS" / "GAME.BIN").string()};
        fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", drive_c_.path / "7800CTRL.EXE");
        fs::permissions(drive_c_.path / "7800CTRL.EXE", kExecutable);
        Write(Emulator(), kHeldEmulator, kExecutable);
        ASSERT_TRUE(s_.start({TOLVANE_BINARY},
                             {{"TOLVANE_DRIVES", "C=" + drive_c_.path.string()},
                              {"TOLVANE_EMULATOR", Emulator().string()},
                              {"FAKE_LOG", Args_Path().string()},
                              {"FAKE_HOLD", Hold().string()},
                              {"SDL_VIDEODRIVER", "dummy"},  // a display, where the machine may have none
                              {"FIXTURE_TOOL_LOG", (logs_.path / "tool.txt").string()}},
                             drive_c_.path.string()));
        ASSERT_TRUE(s_.wait_for(At_Main_Screen)) << s_.dump();
    }
    fs::path Emulator() const { return logs_.path / "emulator"; }
    fs::path Args_Path() const { return logs_.path / "args"; }
    fs::path Hold() const { return logs_.path / "hold"; }

    // Send File open in ROMS with the cursor on GAME.BIN. Wrap it in ASSERT_NO_FATAL_FAILURE.
    void Cursor_On_Game() {
        ASSERT_NO_FATAL_FAILURE(Enter_Roms_In_Send_File(s_));
        ASSERT_TRUE(s_.wait_text(kX + 4, kY + 4, "GAME.BIN")) << s_.dump();
        s_.send("\x1b[B");
        ASSERT_TRUE(s_.wait_for([](const VtermSession& v) { return Marks_On(v, 2); })) << s_.dump();
        s_.drain(200ms);
    }
    // `key` runs the emulator on GAME.BIN on a cleared screen, and once it
    // has ended the screen is as it was. Wrap it in ASSERT_NO_FATAL_FAILURE.
    void Key_Tries_The_Game(const char* key, const char* hidden_while_it_runs) {
        const std::string before = Rows(s_);
        fs::remove(Args_Path());
        Write(Hold(), "");
        s_.send(key);
        ASSERT_TRUE(s_.wait_contains("fake emulator running")) << s_.dump();
        EXPECT_FALSE(s_.contains(hidden_while_it_runs)) << s_.dump();
        EXPECT_EQ(Lines(Args_Path()), expected_);
        fs::remove(Hold());
        ASSERT_TRUE(s_.wait_for([&](const VtermSession& v) { return Rows(v) == before; })) << s_.dump();
    }

    TempDir drive_c_{"try-screen"}, logs_{"try-screen-logs"};
    std::vector<std::string> expected_;
    VtermSession s_;
};

TEST_F(TryOnScreen, TheSelectorsKeyTriesTheFileUnderTheCursor) {
    ASSERT_NO_FATAL_FAILURE(Cursor_On_Game());
    ASSERT_NO_FATAL_FAILURE(Key_Tries_The_Game("t", "Select File to Send"));
    // The dialog goes on where it was: Enter sends the file under the cursor.
    s_.send("\r");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s_));
    EXPECT_TRUE(exec_fixture::read_record((logs_.path / "tool.txt").string()).ended);
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s_));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s_));
}

TEST_F(TryOnScreen, TheMainScreensKeyTriesTheFileLastSent) {
    // Before any send there is no file to try.
    s_.send("t");
    s_.drain(300ms);
    EXPECT_FALSE(fs::exists(Args_Path()));
    ASSERT_NO_FATAL_FAILURE(Cursor_On_Game());
    s_.send("\r");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s_));
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s_));
    s_.drain(200ms);
    ASSERT_NO_FATAL_FAILURE(Key_Tries_The_Game("T", "Send File"));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s_));
}

// The emulator started through a launcher: asked to end while it runs,
// Tolvane ends the launcher's child too, even one deaf to the hangup.
TEST_F(TryOnScreen, AnEndWhileTheEmulatorRunsEndsWhatItStarted) {
    ASSERT_NO_FATAL_FAILURE(Cursor_On_Game());
    const fs::path child = logs_.path / "child";
    Write(child, Launched_Emulator(false, true), kExecutable);
    Write(Emulator(), Launcher_Of(child.string()), kExecutable);
    fs::remove(Args_Path());
    s_.send("T");
    ASSERT_TRUE(Wait_Until([&] { return !Lines(Args_Path()).empty(); })) << s_.dump();
    const std::string start = Lines(Args_Path()).at(0);
    const pid_t launched = static_cast<pid_t>(std::stoi(start.substr(start.find(' ') + 1)));
    ::kill(s_.pid(), SIGTERM);
    EXPECT_TRUE(s_.wait_exit(10s).has_value()) << s_.dump();
    EXPECT_TRUE(Wait_Until([&] { return Ended_Or_Zombie(launched); })) << "the launcher's child is left running";
}

// An emulator that is not there is one line, and a key goes back.
TEST_F(TryOnScreen, AMissingEmulatorIsOneLine) {
    ASSERT_NO_FATAL_FAILURE(Cursor_On_Game());
    const std::string before = Rows(s_);
    fs::remove(Emulator());
    s_.send("T");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s_));
    // Under the emulator's command line, on as many rows as it takes, broken at blanks.
    const std::string missing = "TOLVANE_EMULATOR names " + Emulator().string() + ", which was not found";
    std::string shown;
    for (int row = 0; row < 25; ++row) {
        std::string text = s_.row_text(row);
        text.erase(text.find_last_not_of(' ') + 1);
        shown += (row > 0 ? " " : "") + text;
    }
    EXPECT_NE(shown.find(missing), std::string::npos) << s_.dump();
    s_.send(" ");
    ASSERT_TRUE(s_.wait_for([&](const VtermSession& v) { return Rows(v) == before; })) << s_.dump();
    s_.send("q");
    ASSERT_TRUE(s_.wait_for(At_Main_Screen)) << s_.dump();
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s_));
}

// A program of ours in a process group of its own, as a second terminal
// runs it, its output into a file.
class Spawned : public ::testing::Test {
protected:
    void TearDown() override { Kill_Group(pid_); }
    void Start(std::vector<std::string> args, std::vector<std::string> env, const fs::path& cwd, const fs::path& out) {
        args.insert(args.begin(), TOLVANE_BINARY);
        // Ours after the test's own, which the first of a name would hide.
        const size_t own = env.size();
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool hidden = false;
            for (size_t i = 0; i < own; ++i) hidden = hidden || env[i].rfind(name, 0) == 0;
            if (!hidden) env.push_back(entry);
        }
        pid_ = Spawn(args, env, cwd, out);
        ASSERT_GT(pid_, 0);
    }
    // Its status once it has ended, or -1 when it goes on past `limit`.
    int Ended(std::chrono::milliseconds limit = 10s) { return Wait_Ended(pid_, limit); }
    bool Running() { return Still_Running(pid_); }

    pid_t pid_ = -1;
};

class WatchTry : public Spawned {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        ASSERT_FALSE(logs_.path.empty());
        Write(Emulator(), kRunningEmulator, kExecutable);
    }
    fs::path Emulator() const { return logs_.path / "emulator"; }
    fs::path Log() const { return logs_.path / "starts"; }
    std::vector<std::string> Starts() const {
        std::vector<std::string> starts;
        for (const std::string& line : Lines(Log()))
            if (line.rfind("start ", 0) == 0) starts.push_back(line);
        return starts;
    }
    static pid_t Pid_Of(const std::string& line) { return static_cast<pid_t>(std::stoi(line.substr(line.find(' ') + 1))); }
    // A new build of the game, renamed over the old one as an assembler writes it.
    static rom_images::Image Built(size_t size, std::uint32_t seed, bool superchip) {
        rom_images::Image image = rom_images::Filler(size, seed);
        return superchip ? rom_images::WithSuperChip(image) : image;
    }
    void Build(size_t size, std::uint32_t seed, bool superchip = false) {
        Write(dir_.path / "game.tmp", Bytes(Built(size, seed, superchip)));
        fs::rename(dir_.path / "game.tmp", dir_.path / "game.bin");
    }
    void Start_Watch(std::vector<std::string> env = {}) {
        env.push_back("FAKE_LOG=" + Log().string());
        env.push_back("SDL_VIDEODRIVER=dummy");
        Start({"--emulator", Emulator().string(), "watch", "--try", "game.bin"}, env, dir_.path, logs_.path / "out");
    }

    TempDir dir_{"watch-try"};
    TempDir logs_{"watch-try-logs"};
};

// Each write ends the emulator on the old image and starts one on the new:
// one start a change, never two running at once, and none left at the end.
TEST_F(WatchTry, EachWriteRestartsTheEmulatorOnceAndNoneIsLeft) {
    struct Ending {
        const char* what;
        bool whole_group;  // Ctrl+C in the terminal: to Tolvane's whole group, which the emulator is not in
        int signal;
        std::vector<std::string> env;
    };
    const Ending endings[] = {
        {"Ctrl+C to both", true, SIGINT, {}},
        {"SIGTERM to Tolvane alone", false, SIGTERM, {}},
        {"an emulator deaf to SIGTERM", false, SIGTERM, {"FAKE_DEAF=1"}},
    };
    const std::string file = (dir_.path / "game.bin").string();
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        fs::remove(Log());
        Build(4096, 1);
        Start_Watch(e.env);
        ASSERT_TRUE(Wait_Until([&] { return Starts().size() == 1; })) << Read_File(logs_.path / "out");
        // The last with SuperChip RAM, a scheme its bytes show.
        const std::vector<size_t> sizes = {8192, 2048, 16384};
        for (size_t n = 0; n < sizes.size(); ++n) {
            const bool superchip = n == 2;
            Build(sizes[n], static_cast<std::uint32_t>(n + 2), superchip);
            ASSERT_TRUE(Wait_Until([&] { return Starts().size() == n + 2; })) << Read_File(logs_.path / "out");
            const std::vector<std::string> starts = Starts();
            const auto built = Built(sizes[n], static_cast<std::uint32_t>(n + 2), superchip);
            // A scheme only the size chose goes without -bs: the emulator chooses.
            const rom::Verdict v = rom::identify("game.bin", built);
            const std::string args = v.source == rom::Source::size ? " " + file : " -bs " + v.scheme + " " + file;
            EXPECT_TRUE(starts.back().ends_with(args)) << starts.back();
            EXPECT_EQ(starts.back().find(" -bs") == std::string::npos, v.source == rom::Source::size) << starts.back();
            // The emulator on the old image is gone before the new one starts.
            EXPECT_TRUE(Process_Gone(Pid_Of(starts[n])));
        }
        std::this_thread::sleep_for(600ms);
        EXPECT_EQ(Starts().size(), sizes.size() + 1) << "one start a change";
        const pid_t last = Pid_Of(Starts().back());
        ::kill(e.whole_group ? -pid_ : pid_, e.signal);
        EXPECT_EQ(Ended(), 0) << Read_File(logs_.path / "out");
        EXPECT_TRUE(Wait_Until([&] { return Process_Gone(last); })) << "the last emulator is left running";
        const std::vector<std::string> out = Lines(logs_.path / "out");
        ASSERT_EQ(out.size(), sizes.size() + 1) << Read_File(logs_.path / "out");
        EXPECT_NE(out.back().find(" game.bin 16,384 bytes "), std::string::npos) << out.back();
    }
}

// The emulator started through a launcher: each restart and the watch's end
// end the launcher's child with it, and a second Ctrl+C, which ends Tolvane
// at once, while a child deaf to SIGTERM is being ended.
TEST_F(WatchTry, ALaunchersChildGoesWithItAtEachRestartAndAtTheEnd) {
    struct Ending {
        const char* what;
        bool deaf;
        size_t builds;
        std::vector<int> signals;  // to Tolvane, 200 ms apart
        int status;
        std::chrono::milliseconds gone_within;  // of the last signal
    };
    const Ending endings[] = {
        {"SIGTERM", false, 3, {SIGTERM}, 0, 5s},
        {"a second Ctrl+C while a deaf child is being ended", true, 1, {SIGINT, SIGINT}, 130, 1s},
    };
    const fs::path child = logs_.path / "child";
    Write(Emulator(), Launcher_Of(child.string()), kExecutable);
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        Write(child, Launched_Emulator(e.deaf, false), kExecutable);
        fs::remove(Log());
        Build(4096, 1);
        Start_Watch();
        ASSERT_TRUE(Wait_Until([&] { return Starts().size() == 1; })) << Read_File(logs_.path / "out");
        for (size_t n = 0; n < e.builds; ++n) {
            Build(8192 + 4096 * n, static_cast<std::uint32_t>(n + 2));
            ASSERT_TRUE(Wait_Until([&] { return Starts().size() == n + 2; })) << Read_File(logs_.path / "out");
            EXPECT_TRUE(Ended_Or_Zombie(Pid_Of(Starts()[n]))) << "the child of the emulator before is left running";
        }
        const pid_t last = Pid_Of(Starts().back());
        for (size_t i = 0; i < e.signals.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(200ms);
            ::kill(pid_, e.signals[i]);
        }
        EXPECT_TRUE(Wait_Until([&] { return Ended_Or_Zombie(last); }, e.gone_within)) << "the last child is left running";
        EXPECT_EQ(Ended(), e.status) << Read_File(logs_.path / "out");
    }
}

// An emulator its user closed is noticed when it ends, not at the next write:
// one line, the watch goes on, and the next write starts it again.
TEST_F(WatchTry, AnEmulatorThatEndsByItselfIsOneLineAndTheNextWriteStartsItAgain) {
    struct Case {
        const char* what;
        int signal;  // sent to the emulator alone, as a closed window ends it
        const char* line;
    };
    const Case cases[] = {
        {"closed, status 0", SIGTERM, "emulator ended: it starts again at the next write"},
        {"killed", SIGKILL, "emulator was ended by signal 9 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Log());
        Build(4096, 1);
        Start_Watch();
        ASSERT_TRUE(Wait_Until([&] { return Starts().size() == 1; })) << Read_File(logs_.path / "out");
        ::kill(Pid_Of(Starts()[0]), c.signal);
        ASSERT_TRUE(Wait_Until([&] { return Lines(logs_.path / "out").size() == 2; })) << Read_File(logs_.path / "out");
        EXPECT_NE(Lines(logs_.path / "out").back().find(c.line), std::string::npos) << Read_File(logs_.path / "out");
        EXPECT_TRUE(Running()) << "the watch goes on";
        EXPECT_EQ(Starts().size(), 1u) << "not started again before a write";
        Build(8192, 2);
        ASSERT_TRUE(Wait_Until([&] { return Starts().size() == 2; })) << Read_File(logs_.path / "out");
        ::kill(pid_, SIGTERM);
        EXPECT_EQ(Ended(), 0);
    }
}

// What the emulator prints (an audio driver's complaints at each start) stays
// out of the watch's lines; an emulator that fails has its last words shown
// under the line that says so.
TEST_F(WatchTry, TheEmulatorsOwnWordsShowOnlyWhenItFails) {
    Write(Emulator(),
          "#!/bin/sh\n"
          "echo \"start $$ $*\" >> \"$FAKE_LOG\"\n"
          "echo 'ALSA lib confmisc.c:855:(parse_card) cannot find card 0'\n"
          "echo 'WARNING: Couldn'\"'\"'t open SDL audio device!' >&2\n"
          "if [ -e \"$FAKE_LOG.fail\" ]; then echo 'ERROR: the ROM could not be loaded' >&2; exit 3; fi\n"
          "while :; do sleep 0.02; done\n",
          kExecutable);
    Build(4096, 1);
    Start_Watch();
    ASSERT_TRUE(Wait_Until([&] { return Starts().size() == 1; })) << Read_File(logs_.path / "out");
    Build(8192, 2);
    ASSERT_TRUE(Wait_Until([&] { return Starts().size() == 2; })) << Read_File(logs_.path / "out");
    Write(fs::path(Log().string() + ".fail"), "");
    Build(2048, 3);
    ASSERT_TRUE(Wait_Until([&] { return Lines(logs_.path / "out").size() >= 7; })) << Read_File(logs_.path / "out");
    ::kill(pid_, SIGTERM);
    EXPECT_EQ(Ended(), 0);
    const std::vector<std::string> out = Lines(logs_.path / "out");
    ASSERT_EQ(out.size(), 7u) << Read_File(logs_.path / "out");
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(out[i].find(" game.bin "), std::string::npos) << out[i];
    EXPECT_NE(out[3].find("game.bin: emulator ended with status 3: it starts again at the next write"), std::string::npos)
        << out[3];
    EXPECT_EQ(std::vector<std::string>(out.begin() + 4, out.end()),
              (std::vector<std::string>{"    ALSA lib confmisc.c:855:(parse_card) cannot find card 0",
                                        "    WARNING: Couldn't open SDL audio device!",
                                        "    ERROR: the ROM could not be loaded"}))
        << Read_File(logs_.path / "out");
}

// --once: nothing starts before the next write; the emulator started then
// runs to its end, and its status is the watch's.
TEST_F(WatchTry, OnceStartsOnTheNextWriteAndEndsWithTheEmulatorsStatus) {
    Write(Emulator(),
          "#!/bin/sh\n"
          "echo \"start $$ $*\" >> \"$FAKE_LOG\"\n"
          "while [ -e \"$FAKE_HOLD\" ]; do sleep 0.02; done\n"
          "exit 3\n",
          kExecutable);
    const fs::path hold = logs_.path / "hold";
    Write(hold, "");
    Build(4096, 1);
    Start({"--once", "--emulator", Emulator().string(), "watch", "--try", "game.bin"},
          {"FAKE_LOG=" + Log().string(), "FAKE_HOLD=" + hold.string(), "SDL_VIDEODRIVER=dummy"}, dir_.path,
          logs_.path / "out");
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(Starts().empty()) << "nothing before the write";
    Build(8192, 2);
    ASSERT_TRUE(Wait_Until([&] { return Starts().size() == 1; })) << Read_File(logs_.path / "out");
    EXPECT_EQ(Ended(300ms), -1) << "not before the emulator has ended";
    Build(2048, 3);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(Starts().size(), 1u) << "one run: a later write starts none";
    fs::remove(hold);
    EXPECT_EQ(Ended(), 3) << Read_File(logs_.path / "out");
}

// try through a launcher: ended by SIGTERM, Tolvane ends the launcher's
// child with it.
TEST_F(Spawned, TryEndsTheChildOfALauncher) {
    TempDir dir{"try-launcher"};
    ASSERT_FALSE(dir.path.empty());
    Write(dir.path / "game.bin", Bytes(rom_images::Filler(4 * 1024)));
    Write(dir.path / "child", Launched_Emulator(false, false), kExecutable);
    Write(dir.path / "launcher", Launcher_Of((dir.path / "child").string()), kExecutable);
    const fs::path log = dir.path / "starts";
    Start({"--emulator", (dir.path / "launcher").string(), "try", "game.bin"},
          {"FAKE_LOG=" + log.string(), "SDL_VIDEODRIVER=dummy"}, dir.path, dir.path / "out");
    ASSERT_TRUE(Wait_Until([&] { return !Lines(log).empty(); })) << Read_File(dir.path / "out");
    const std::string start = Lines(log).at(0);
    const pid_t child = static_cast<pid_t>(std::stoi(start.substr(start.find(' ') + 1)));
    ::kill(pid_, SIGTERM);
    EXPECT_NE(Ended(), -1);
    EXPECT_TRUE(Wait_Until([&] { return Ended_Or_Zombie(child); })) << "the launcher's child is left running";
}

// Where PATH finds `name`, or empty.
std::string Along_Path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// The arguments a running process was started with.
std::vector<std::string> Command_Line(pid_t pid) {
    const std::string raw = Read_File("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    std::istringstream in(raw);
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    return args;
}

// The real stella, without a display: it is running after 2 s with the
// scheme, and ending Tolvane ends it.
TEST_F(Spawned, TheRealStellaRunsTheImageWithItsScheme) {
    if (Along_Path("stella").empty()) GTEST_SKIP() << "stella is not installed (apt-get install stella): not tried";
    TempDir dir{"try-stella"};
    ASSERT_FALSE(dir.path.empty());
    fs::create_directories(dir.path / "home" / ".config");
    rom_images::Image image = rom_images::Filler(8 * 1024);
    rom_images::WithSuperChip(image);  // a scheme its bytes show: F8SC
    Write(dir.path / "game.bin", Bytes(image));
    Start({"try", "game.bin"},
          {"HOME=" + (dir.path / "home").string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
           "SDL_RENDER_DRIVER=software"},
          dir.path, dir.path / "out");
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(Running()) << Read_File(dir.path / "out").substr(0, 2000);
    const std::string children =
        Read_File("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    ASSERT_FALSE(children.empty()) << "no emulator under Tolvane";
    const pid_t stella = static_cast<pid_t>(std::stoi(children));
    const std::vector<std::string> args = Command_Line(stella);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(fs::path(args[0]).filename(), "stella");
    const std::vector<std::string> expected = {"-bs", rom::identify("game.bin", image).scheme,
                                               (dir.path / "game.bin").string()};
    EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end()), expected);
    ::kill(pid_, SIGTERM);
    EXPECT_NE(Ended(), -1) << "Tolvane goes on after SIGTERM";
    EXPECT_TRUE(Wait_Until([&] { return Process_Gone(stella); })) << "stella is left running";
}

// Without a display the real stella would draw nowhere and never end: try
// says so in one line and ends with 1 at once, and watch --try before it
// watches, without starting it.
TEST_F(Spawned, WithoutADisplayTheRealStellaIsNotStarted) {
    if (Along_Path("stella").empty()) GTEST_SKIP() << "stella is not installed (apt-get install stella): not tried";
    TempDir dir{"try-no-display"};
    ASSERT_FALSE(dir.path.empty());
    fs::create_directories(dir.path / "home" / ".config");
    Write(dir.path / "game.bin", Bytes(rom_images::Filler(4 * 1024)));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"try", "game.bin"}, {"watch", "--try", "game.bin"}}) {
        SCOPED_TRACE(args[0]);
        Kill_Group(pid_);  // whatever the case before left running
        // Empty, each hides the variable of the test's own environment.
        Start(args, {"HOME=" + (dir.path / "home").string(), "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, dir.path,
              dir.path / "out");
        EXPECT_EQ(Ended(2s), 1) << Read_File(dir.path / "out").substr(0, 2000);
        EXPECT_EQ(Read_File(dir.path / "out"),
                  "tolvane: no display for stella: set DISPLAY or WAYLAND_DISPLAY (or SDL_VIDEODRIVER)\n");
    }
}

}  // namespace
