#include "bench/folder_runs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>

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

// Two runs of the program. The first starts with the folder as drive C:
// and types `s` at once: start-up included. The second opens the selector
// on the 30 entries of C: and then the folder as D:, from its key; then D:
// again at once (the listing kept) and after more than a second (its sizes
// and attributes then asked for anew), each from C:.
void tolvane_round(const std::string& program, const fs::path& root, const Folder& folder, bool pinned, Figures& f) {
    const std::string start_dir = (root / "start").string();
    const std::string folder_dir = (root / folder.dir).string();
    const Shown shown = tolvane_shown(folder);
    {
        VtermSession s;
        const auto t0 = Clock::now();
        if (!start_program(s, program, root, "C=" + folder_dir + ";E=" + start_dir, pinned)) return;
        add(f.started, until(s, "s", shown, t0));
        settle(s, Ms(100));
        quit_program(s);
    }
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

// A full-screen peer, from its start to the first picture with the names.
std::optional<double> peer_ms(const std::vector<std::string>& argv, const fs::path& root, const Shown& shown) {
    VtermSession s;
    const auto t0 = Clock::now();
    if (!s.start(argv, {{"HOME", (root / "home").string()}}, (root / "start").string())) return std::nullopt;
    if (!s.wait_for(shown, Ms(60000))) return std::nullopt;
    return ms_since(t0);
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

std::string Startup::text() const {
    return "ls -1 " + fmt("%.1f", ls_names.at(0.5)) + ", ls -f " + fmt("%.1f", ls_unsorted.at(0.5)) + ", dialog " +
           fmt("%.1f", dialog.at(0.5)) + ", mc " + fmt("%.1f ms", mc.at(0.5));
}

Startup peer_startup(const fs::path& root, bool pinned, int rounds) {
    Startup out;
    const std::string dir = (root / "start").string();
    const Shown shown = [](const VtermSession& v) { return v.contains("START1.TXT"); };
    for (int i = 0; i < std::max(3, rounds); ++i) {
        add(out.ls_names, run_ms(pinned_if(pinned, {"ls", "-1", dir})));
        add(out.ls_unsorted, run_ms(pinned_if(pinned, {"ls", "-f", dir})));
        if (on_path("dialog")) add(out.dialog, peer_ms(pinned_if(pinned, dialog_argv(dir)), root, shown));
        if (on_path("mc")) add(out.mc, peer_ms(pinned_if(pinned, mc_argv(dir)), root, shown));
    }
    return out;
}

void one_round(const std::string& program, const fs::path& root, const Folder& folder, bool pinned, Figures& f) {
    const std::string dir = (root / folder.dir).string();
    tolvane_round(program, root, folder, pinned, f);
    add(f.ls_names, run_ms(pinned_if(pinned, {"ls", "-1", dir})));
    add(f.ls_unsorted, run_ms(pinned_if(pinned, {"ls", "-f", dir})));
    // The full-screen peers take seconds on the largest folders: up to 250,000 names.
    if (folder.count > 250000) return;
    if (on_path("dialog")) add(f.dialog, peer_ms(pinned_if(pinned, dialog_argv(dir)), root, peer_shown(folder)));
    if (on_path("mc")) add(f.mc, peer_ms(pinned_if(pinned, mc_argv(dir)), root, peer_shown(folder)));
}

std::string pair_cell(const Spread& with, const Spread& startup) {
    if (with.ms.empty()) return "–";
    return fmt(with.at(0.5) < 10 ? "%.1f" : "%.0f", with.at(0.5)) + " / " +
           fmt(with.at(0.5) < 10 ? "%.1f ms" : "%.0f ms", with.at(0.5) - startup.at(0.5));
}

std::string ratios(const Spread& started, const Spread& open, const Spread& peer, const Spread& peer_startup) {
    if (started.ms.empty() || peer.ms.empty()) return "–";
    return fmt("×%.2f", started.at(0.5) / peer.at(0.5)) + " / " +
           fmt("×%.2f", open.at(0.5) / (peer.at(0.5) - peer_startup.at(0.5)));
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
            add(f.ls_names, run_ms({"ls", "-1", dir}));
            drop_caches();
            add(f.ls_unsorted, run_ms({"ls", "-f", dir}));
        }
        if (f.started.ms.empty() || f.ls_names.ms.empty()) continue;
        std::printf("| %s | %s | %s | %s | %s | ×%.2f | ×%.2f |\n", folder.label, f.started.cell().c_str(),
                    f.open.cell().c_str(), f.ls_names.cell().c_str(), f.ls_unsorted.cell().c_str(),
                    f.started.at(0.5) / f.ls_names.at(0.5), f.started.at(0.5) / f.ls_unsorted.at(0.5));
    }
    std::fflush(stdout);
}

}  // namespace bench
