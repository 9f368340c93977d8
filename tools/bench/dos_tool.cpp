#include "bench/dos_tool.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

#include "bench/measure.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// dosbox headless with an autoexec that does nothing but end: its own start
// and end, which no launch of a DOS program can go below.
std::optional<double> dosbox_alone(const fs::path& dir) {
    const fs::path conf = dir / "empty.conf";
    std::ofstream(conf) << "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n[autoexec]\nexit\n";
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("HOME", dir.c_str(), 1);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) {
            ::_exit(126);
        }
        ::execlp("dosbox", "dosbox", "-conf", conf.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return ms_since(t0);
}

// One send from the screen: the path typed into the selector, then the key
// that accepts it, timed to the DOS program's line on the screen.
std::optional<double> key_to_program(const std::string& program, const fs::path& dir) {
    VtermSession s;
    const VtermSession::Env env = {{"TOLVANE_DRIVES", "C=" + dir.string()},
                                   {"HOME", dir.string()},
                                   {"XDG_RUNTIME_DIR", dir.string()},
                                   {"ESCDELAY", "100"}};
    if (!s.start({program}, env, dir.string()) || !s.wait_contains("Quit", Ms(5000))) return std::nullopt;
    // The path field emptied (F1) and the path pasted, as a user types it.
    s.send("s");
    if (!s.wait_contains("*.*", Ms(5000))) return std::nullopt;
    s.send("p");
    if (!s.wait_for([](const VtermSession& v) { return v.cursor().visible; }, Ms(3000))) return std::nullopt;
    s.send("\x1bOP");
    settle(s, Ms(100));
    s.paste("C:\\GAME.BIN");
    if (!s.wait_contains("C:\\GAME.BIN", Ms(3000))) return std::nullopt;
    s.send("\r");
    if (!s.wait_for([](const VtermSession& v) { return !v.cursor().visible; }, Ms(3000))) return std::nullopt;
    const auto t0 = Clock::now();
    s.send("o");
    if (!s.wait_contains("TAIL ", Ms(10000))) return std::nullopt;
    const double ms = ms_since(t0);
    s.wait_contains("Press a Key", Ms(10000));
    s.send(" ");
    settle(s);
    s.send("q");
    s.wait_contains("Press a Key", Ms(3000));
    s.send(" ");
    s.wait_exit(Ms(3000));
    return ms;
}

}  // namespace

void dos_tool_figures(const std::string& program, const fs::path& root, int rounds) {
    if (!on_path("dosbox")) {
        std::printf("\ndosbox is not on PATH: the DOS tool's figures are left out.\n");
        return;
    }
    const fs::path dir = root / "dos-tool";
    fs::create_directories(dir);
    fs::copy_file(fs::path(TOLVANE_DOS_PROGRAMS_DIR) / "TAILECHO.EXE", dir / "7800CTRL.EXE",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "GAME.BIN", std::ios::binary) << std::string(4096, '\xEA');
    Spread alone, started;
    for (int i = 0; i < rounds; ++i) {
        if (auto ms = dosbox_alone(dir)) alone.ms.push_back(*ms);
        if (auto ms = key_to_program(program, dir)) started.ms.push_back(*ms);
    }
    std::printf("\n| The DOS tool under dosbox, headless | Figure | Goal |\n|---|---|---|\n");
    std::printf("| Key to the DOS program's first line on the screen | %s | ≤ 1 s |\n", started.cell().c_str());
    std::printf("| dosbox started and ended with nothing to run | %s | (its own, 0.7 s) |\n", alone.cell().c_str());
    std::fflush(stdout);
}

}  // namespace bench
