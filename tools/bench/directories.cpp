#include "bench/directories.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "bench/measure.h"
#include "process_figures.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

struct Size {
    const char* label;
    const char* dir;
    int count;
    const char* pattern;   // printf pattern of the names, numbered from 1
    const char* shown;     // text of the selector's list once the names are there
    const char* peer_text; // text of a peer's screen once the names are there
};
constexpr Size kSizes[] = {
    {"30", "n30", 30, "T%07d.TXT", "T0000001.TXT", "T0000001"},
    {"1k", "n1k", 1000, "F%07d.BIN", ".BIN", "F0000001"},
    {"10k", "n10k", 10000, "F%07d.BIN", ".BIN", "F0000001"},
    {"60k", "n60k", 60000, "S%07d.DDD", ".DDD", "S0000001"},
    {"60k long names", "l60k", 60000, "some long name %05d.a26", ".A26", "001.a26"},
    {"100k", "n100k", 100000, "file%06d.bin", ".BIN", "file000001"},
    {"250k", "n250k", 250000, "file%06d.bin", ".BIN", "file000001"},
};

struct Figures {
    Spread open, reopen_soon, reopen_later, peak_mb, ls_names, ls_long, dialog, mc;
};

// The command as given, or pinned to processors 0 and 1.
std::vector<std::string> pinned_if(bool pinned, std::vector<std::string> argv) {
    if (pinned) argv.insert(argv.begin(), {"taskset", "-c", "0,1"});
    return argv;
}

void make_files(const fs::path& dir, const Size& size) {
    if (fs::exists(dir)) return;
    fs::create_directories(dir);
    char name[64];
    for (int i = 1; i <= size.count; ++i) {
        std::snprintf(name, sizeof name, size.pattern, i);
        const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// Wall time of a command run to its end, its output to /dev/null.
std::optional<double> run_ms(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return ms_since(t0);
}

// Time from the key to the first picture that shows `expect`.
std::optional<double> until_shown(VtermSession& s, const std::string& key, const std::string& expect) {
    s.clear_output();
    const auto t0 = Clock::now();
    s.send(key);
    if (!s.wait_contains(expect, Ms(60000))) return std::nullopt;
    const double ms = ms_since(t0);
    settle(s, Ms(100));
    return ms;
}

void add(Spread& spread, std::optional<double> ms) {
    if (ms) spread.ms.push_back(*ms);
}

// One run of the program: D: opened in the selector, again at once (the
// listing kept), and again after more than a second (its sizes and
// attributes then asked for anew); the peak memory at the end.
void tolvane_round(const std::string& program, const fs::path& root, const Size& size, bool pinned, Figures& f) {
    const std::string drives = "C=" + (root / "start").string() + ";D=" + (root / size.dir).string();
    VtermSession s;
    if (!s.start(pinned_if(pinned, {program}), {{"TOLVANE_DRIVES", drives}, {"HOME", (root / "home").string()}},
                 (root / "start").string()) ||
        !s.wait_contains("Quit", Ms(5000))) {
        std::fprintf(stderr, "no main screen:\n%s", s.dump().c_str());
        return;
    }
    settle(s);
    s.send("s");
    s.wait_contains("START1.TXT");
    settle(s, Ms(100));
    add(f.open, until_shown(s, "d", size.shown));
    until_shown(s, "c", "START1.TXT");
    add(f.reopen_soon, until_shown(s, "d", size.shown));
    until_shown(s, "c", "START1.TXT");
    s.drain(Ms(1100));
    add(f.reopen_later, until_shown(s, "d", size.shown));
    f.peak_mb.ms.push_back(static_cast<double>(figures::status_field(
                               "/proc/" + std::to_string(s.pid()) + "/status", "VmHWM")) / 1024.0);
    s.send("\x1b");
    settle(s, Ms(200));
    s.send("q");
    s.wait_contains("Press a Key");
    s.send(" ");
    s.wait_exit(Ms(3000));
}

// A full-screen peer, from its start to the first picture with the names.
std::optional<double> peer_ms(const std::vector<std::string>& argv, const fs::path& root, const char* text) {
    VtermSession s;
    const auto t0 = Clock::now();
    if (!s.start(argv, {{"HOME", (root / "home").string()}}, (root / "start").string())) return std::nullopt;
    if (!s.wait_contains(text, Ms(60000))) return std::nullopt;
    return ms_since(t0);
}

// Every program once on one size, in the same order each round.
void one_round(const std::string& program, const fs::path& root, const Size& size, bool pinned, Figures& f) {
    const std::string dir = (root / size.dir).string();
    tolvane_round(program, root, size, pinned, f);
    add(f.ls_names, run_ms(pinned_if(pinned, {"ls", "-1", dir})));
    add(f.ls_long, run_ms(pinned_if(pinned, {"ls", "-l", dir})));
    if (on_path("dialog")) add(f.dialog, peer_ms(pinned_if(pinned, {"dialog", "--fselect", dir + "/", "20", "70"}), root, size.peer_text));
    if (on_path("mc")) add(f.mc, peer_ms(pinned_if(pinned, {"mc", "-u", "-X", dir}), root, size.peer_text));
}

void print_table(const char* title, const std::vector<Figures>& all) {
    std::printf("\n%s\n\n", title);
    std::printf("| Entries | Tolvane open | reopen within 1 s | reopen after 1 s | peak memory (VmHWM) | ls -1 | ls -l |"
                " dialog --fselect | mc | open ÷ ls -1 |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < all.size(); ++i) {
        const Figures& f = all[i];
        const double ratio = f.ls_names.ms.empty() || f.open.ms.empty() ? -1 : f.open.at(0.5) / f.ls_names.at(0.5);
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | ×%.2f |\n", kSizes[i].label, f.open.cell().c_str(),
                    f.reopen_soon.cell().c_str(), f.reopen_later.cell().c_str(), f.peak_mb.cell("MB").c_str(),
                    f.ls_names.cell().c_str(), f.ls_long.cell().c_str(), f.dialog.cell().c_str(), f.mc.cell().c_str(),
                    ratio);
    }
    std::fflush(stdout);
}

}  // namespace

void directory_figures(const std::string& program, const fs::path& root, int rounds) {
    std::fprintf(stderr, "Making the directories under %s ...\n", root.c_str());
    fs::create_directories(root / "start");
    fs::create_directories(root / "home");
    for (int i = 1; i <= 30; ++i) {
        const int fd = ::open((root / "start" / ("START" + std::to_string(i) + ".TXT")).c_str(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    for (const Size& size : kSizes) make_files(root / size.dir, size);
    // A directory changed this recently is read afresh each time, not trusted.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    for (const bool pinned : {false, true}) {
        std::vector<Figures> all(std::size(kSizes));
        for (int round = 0; round < rounds; ++round) {
            std::fprintf(stderr, "  directories%s, round %d of %d\n", pinned ? " on processors 0 and 1" : "", round + 1,
                         rounds);
            for (size_t i = 0; i < std::size(kSizes); ++i) {
                one_round(program, root, kSizes[i], pinned, all[i]);
                const Figures& f = all[i];
                std::fprintf(stderr, "    %s: open %.1f, again %.1f, after a second %.1f ms, %.1f MB; ls -1 %.1f ms\n",
                             kSizes[i].label, f.open.ms.empty() ? -1 : f.open.ms.back(),
                             f.reopen_soon.ms.empty() ? -1 : f.reopen_soon.ms.back(),
                             f.reopen_later.ms.empty() ? -1 : f.reopen_later.ms.back(),
                             f.peak_mb.ms.empty() ? -1 : f.peak_mb.ms.back(),
                             f.ls_names.ms.empty() ? -1 : f.ls_names.ms.back());
            }
        }
        print_table(pinned ? "Directories, pinned to processors 0 and 1 (taskset -c 0,1), median / p90 of the rounds:"
                           : "Directories, on every processor, median / p90 of the rounds:",
                    all);
    }
}

}  // namespace bench
