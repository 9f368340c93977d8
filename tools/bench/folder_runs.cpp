#include "bench/folder_runs.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>

#include "bench/floor.h"
#include "process_figures.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// The command as given, or pinned to processors 0 and 1.
std::vector<std::string> pinned_if(bool pinned, std::vector<std::string> argv) {
    if (pinned) argv.insert(argv.begin(), {"taskset", "-c", "0,1"});
    return argv;
}

void add(Spread& spread, std::optional<double> ms) {
    if (ms) spread.ms.push_back(*ms);
}

using Shown = std::function<bool(const VtermSession&)>;

// What the selector shows once a folder's names are there: a uniform name's
// extension, or the ~ of a collection's aliases.
Shown tolvane_shown(const Folder& f) {
    std::string text = "~";
    if (f.pattern) {
        text = std::string(f.pattern).substr(std::string(f.pattern).rfind('.'));
        for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return [text](const VtermSession& v) { return v.contains(text); };
}

// What a peer shows once the names are there: the end of the first uniform
// name, or the first word of a collection's first names (cut as mc cuts it).
Shown peer_shown(const Folder& f) {
    if (!f.pattern) return [](const VtermSession& v) { return v.contains("dventur") || v.contains("DVENTUR"); };
    char name[64];
    std::snprintf(name, sizeof name, f.pattern, 1);
    const std::string text = std::string(name).substr(std::string(name).size() - 7);
    return [text](const VtermSession& v) { return v.contains(text); };
}

std::optional<double> until(VtermSession& s, const std::string& key, const Shown& shown, Clock::time_point t0) {
    s.send(key);
    if (!s.wait_for(shown, Ms(60000))) return std::nullopt;
    return ms_since(t0);
}

bool start_program(VtermSession& s, const std::string& program, const fs::path& root, const std::string& drives,
                   bool pinned) {
    if (s.start(pinned_if(pinned, {program}), {{"TOLVANE_DRIVES", drives}, {"HOME", (root / "home").string()}},
                (root / "start").string()) &&
        s.wait_contains("Quit", Ms(5000))) {
        return true;
    }
    std::fprintf(stderr, "no main screen:\n%s", s.dump().c_str());
    return false;
}

void quit_program(VtermSession& s) {
    s.send("\x1b");
    settle(s, Ms(200));
    s.send("q");
    s.wait_contains("Press a Key");
    s.send(" ");
    s.wait_exit(Ms(3000));
}

// Three runs of the program. The first starts with the folder as drive C:
// and types `s` at once: start-up included; then the same with the 30
// entries of the start directory as C:, the start-up a peer's is set
// against. The third opens the selector
// on the 30 entries of C: and then the folder as D:, from its key; then D:
// again at once (the listing kept) and after more than a second (its sizes
// and attributes then asked for anew), each from C:.
void tolvane_round(const std::string& program, const fs::path& root, const Folder& folder, bool pinned, Figures& f) {
    const std::string start_dir = (root / "start").string();
    const std::string folder_dir = (root / folder.dir).string();
    const Shown shown = tolvane_shown(folder);
    const auto started = [&](const std::string& c_dir, const Shown& names) -> std::optional<double> {
        VtermSession s;
        const auto t0 = Clock::now();
        if (!start_program(s, program, root, "C=" + c_dir + ";E=" + start_dir, pinned)) return std::nullopt;
        const std::optional<double> ms = until(s, "s", names, t0);
        settle(s, Ms(100));
        quit_program(s);
        return ms;
    };
    const std::optional<double> with = started(folder_dir, shown);
    const std::optional<double> tiny = started(start_dir, [](const VtermSession& v) { return v.contains("START1.TXT"); });
    add(f.started, with);
    if (with && tiny) f.started_less_tiny.ms.push_back(*with - *tiny);
    // C: shown, and nothing of D: left on the screen.
    const Shown start_shown = [shown](const VtermSession& v) { return v.contains("START1.TXT") && !shown(v); };
    VtermSession s;
    if (!start_program(s, program, root, "C=" + start_dir + ";D=" + folder_dir, pinned)) return;
    until(s, "s", start_shown, Clock::now());
    settle(s, Ms(100));
    add(f.open, until(s, "d", shown, Clock::now()));
    settle(s, Ms(100));
    until(s, "c", start_shown, Clock::now());
    add(f.reopen_soon, until(s, "d", shown, Clock::now()));
    settle(s, Ms(100));
    until(s, "c", start_shown, Clock::now());
    s.drain(Ms(1100));
    add(f.reopen_later, until(s, "d", shown, Clock::now()));
    f.peak_mb.ms.push_back(static_cast<double>(figures::status_field(
                               "/proc/" + std::to_string(s.pid()) + "/status", "VmHWM")) / 1024.0);
    quit_program(s);
}

// A full-screen peer, from its start to the first picture with the names;
// its peak memory then into `peak_mb` when asked for.
std::optional<double> peer_ms(const std::vector<std::string>& argv, const fs::path& root, const Shown& shown,
                              Spread* peak_mb = nullptr) {
    VtermSession s;
    const auto t0 = Clock::now();
    if (!s.start(argv, {{"HOME", (root / "home").string()}}, (root / "start").string())) return std::nullopt;
    if (!s.wait_for(shown, Ms(60000))) return std::nullopt;
    const double ms = ms_since(t0);
    if (peak_mb) {
        const long kb = figures::status_field("/proc/" + std::to_string(s.pid()) + "/status", "VmHWM");
        if (kb > 0) peak_mb->ms.push_back(static_cast<double>(kb) / 1024.0);
    }
    return ms;
}

std::vector<std::string> dialog_argv(const std::string& dir) { return {"dialog", "--fselect", dir + "/", "20", "70"}; }
std::vector<std::string> mc_argv(const std::string& dir) { return {"mc", "-u", "-X", dir}; }

bool may_drop_caches() { return ::geteuid() == 0 && ::access("/proc/sys/vm/drop_caches", W_OK) == 0; }

void drop_caches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, "3\n", 2);
    ::close(fd);
}

}  // namespace

// Wall time of a command run to its end, its output to /dev/null. Started
// by posix_spawn, which does not copy the bench's own memory as a fork
// would: that copy is no part of the peer's time.
std::optional<double> run_ms(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return ms_since(t0);
}

namespace {

void add_peer(PeerRuns& peer, std::optional<double> tiny, std::optional<double> folder) {
    if (!folder) return;
    peer.with.ms.push_back(*folder);
    if (tiny) peer.without.ms.push_back(*folder - *tiny);
}

// The floor on the processors the programs run on.
double floor_on(bool pinned, const std::string& dir) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ::sched_getaffinity(0, sizeof all, &all);
    if (pinned) {
        cpu_set_t two;
        CPU_ZERO(&two);
        CPU_SET(0, &two);
        CPU_SET(1, &two);
        ::sched_setaffinity(0, sizeof two, &two);
    }
    const double ms = floor_ms(dir);
    ::sched_setaffinity(0, sizeof all, &all);
    return ms;
}

}  // namespace

void one_round(const std::string& program, const fs::path& root, const Folder& folder, bool pinned, Figures& f) {
    const std::string dir = (root / folder.dir).string();
    const std::string tiny = (root / "start").string();
    tolvane_round(program, root, folder, pinned, f);
    f.floor.ms.push_back(floor_on(pinned, dir));
    const auto ls = [&](const char* flag, const std::string& where) { return run_ms(pinned_if(pinned, {"ls", flag, where})); };
    add_peer(f.ls_names, ls("-1", tiny), ls("-1", dir));
    add_peer(f.ls_unsorted, ls("-f", tiny), ls("-f", dir));
    // The full-screen peers take seconds on the largest folders: up to 250,000 names.
    if (folder.count > 250000) return;
    const Shown tiny_shown = [](const VtermSession& v) { return v.contains("START1.TXT"); };
    if (on_path("dialog")) {
        add_peer(f.dialog, peer_ms(pinned_if(pinned, dialog_argv(tiny)), root, tiny_shown),
                 peer_ms(pinned_if(pinned, dialog_argv(dir)), root, peer_shown(folder), &f.dialog_peak_mb));
    }
    if (on_path("mc")) {
        add_peer(f.mc, peer_ms(pinned_if(pinned, mc_argv(tiny)), root, tiny_shown),
                 peer_ms(pinned_if(pinned, mc_argv(dir)), root, peer_shown(folder)));
    }
}

std::string pair_cell(const PeerRuns& peer) {
    if (peer.with.ms.empty()) return "–";
    const double with = peer.with.at(0.5);
    const double without = peer.without.at(0.5);
    return fmt(with < 10 ? "%.1f" : "%.0f", with) + " / " + fmt(without < 10 ? "%.1f ms" : "%.0f ms", without);
}

std::string ratios(const Figures& f, const PeerRuns& peer) {
    if (f.started.ms.empty() || peer.with.ms.empty()) return "–";
    return fmt("×%.2f", f.started.at(0.5) / peer.with.at(0.5)) + " / " +
           fmt("×%.2f", f.started_less_tiny.at(0.5) / peer.without.at(0.5));
}

std::string floor_ratio(const Figures& f) {
    if (f.open.ms.empty() || f.floor.ms.empty()) return "–";
    return fmt("×%.2f", f.open.at(0.5) / f.floor.at(0.5));
}

void cold_cache_figures(const std::string& program, const fs::path& root, const std::vector<Folder>& folders,
                        int rounds) {
    if (!may_drop_caches()) {
        std::printf("\nCold cache: skipped, the bench may not write /proc/sys/vm/drop_caches (run it as root).\n");
        return;
    }
    std::printf("\nCold cache: the page cache dropped (echo 3 > /proc/sys/vm/drop_caches) before each program, "
                "every processor, medians of %d rounds:\n\n", std::min(rounds, 3));
    std::printf("| Entries | Tolvane with start-up | Tolvane open (key) | ls -1 | ls -f | ÷ ls -1 | ÷ ls -f |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Folder& folder : folders) {
        if (!folder.mixed || folder.count < 60000 || folder.count > 250000) continue;
        std::fprintf(stderr, "  cold cache, %s\n", folder.label);
        Figures f;
        const std::string dir = (root / folder.dir).string();
        for (int round = 0; round < std::min(rounds, 3); ++round) {
            drop_caches();
            tolvane_round(program, root, folder, false, f);
            drop_caches();
            add(f.ls_names.with, run_ms({"ls", "-1", dir}));
            drop_caches();
            add(f.ls_unsorted.with, run_ms({"ls", "-f", dir}));
        }
        if (f.started.ms.empty() || f.ls_names.with.ms.empty()) continue;
        std::printf("| %s | %s | %s | %s | %s | ×%.2f | ×%.2f |\n", folder.label, f.started.cell().c_str(),
                    f.open.cell().c_str(), f.ls_names.with.cell().c_str(), f.ls_unsorted.with.cell().c_str(),
                    f.started.at(0.5) / f.ls_names.with.at(0.5), f.started.at(0.5) / f.ls_unsorted.with.at(0.5));
    }
    std::fflush(stdout);
}

}  // namespace bench
