#include "bench/directories.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "bench/collection.h"
#include "bench/folder_runs.h"
#include "bench/measure.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// Uniform names: one pattern, numbered from 1. Mixed: a collection.
constexpr Folder kFolders[] = {
    {"1k", "n1k", 1000, "F%07d.BIN", false, false},
    {"10k", "n10k", 10000, "F%07d.BIN", false, false},
    {"60k", "n60k", 60000, "S%07d.DDD", false, true},
    {"60k long names", "l60k", 60000, "some long name %05d.a26", false, true},
    {"100k", "n100k", 100000, "file%06d.bin", false, false},
    {"250k", "n250k", 250000, "file%06d.bin", false, true},
    {"1k mixed", "m1k", 1000, nullptr, true, false},
    {"10k mixed", "m10k", 10000, nullptr, true, true},
    {"60k mixed", "m60k", 60000, nullptr, true, true},
    {"100k mixed", "m100k", 100000, nullptr, true, false},
    {"250k mixed", "m250k", 250000, nullptr, true, true},
    {"500k mixed", "m500k", 500000, nullptr, true, false},
};

void make_files(const fs::path& dir, const Folder& f) {
    if (!f.pattern) {
        make_collection(dir, f.count);
        return;
    }
    if (fs::exists(dir)) return;
    fs::create_directories(dir);
    char name[64];
    for (int i = 1; i <= f.count; ++i) {
        std::snprintf(name, sizeof name, f.pattern, i);
        const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// The quick run's folders, or every one; TOLVANE_BENCH_ONLY=m250k,m10k names
// the folders of a run by hand.
std::vector<Folder> chosen(bool quick) {
    const char* only = std::getenv("TOLVANE_BENCH_ONLY");
    const std::string wanted = only ? "," + std::string(only) + "," : "";
    std::vector<Folder> out;
    for (const Folder& f : kFolders) {
        if (only ? wanted.find("," + std::string(f.dir) + ",") != std::string::npos : !quick || f.quick) out.push_back(f);
    }
    return out;
}

void table(const char* title, const std::vector<Folder>& folders, const std::vector<Figures>& all) {
    std::printf("\n%s\n\n", title);
    std::printf("With start-up: from the program's start to the first picture that shows the names (Tolvane: started, "
                "`s` typed on the main screen); without: the same less the same program's run on the 30 entries of the "
                "start directory in the same round. Open (key): Tolvane from the key that opens the folder in the "
                "selector (a fresh process, the selector open on the start directory). Floor: the folder read with "
                "getdents64 in the parts of its hash range the program reads it in, then one sort of 8-byte keys, in the bench's process "
                "on the same processors. Medians of the rounds; Tolvane's p90 after the slash.\n\n");
    std::printf("| Entries | Tolvane with / without start-up | open (key) | floor | open ÷ floor | reopen within 1 s | "
                "reopen after 1 s | peak memory | dialog's peak memory | ls -1 with / without | ls -f with / without | dialog --fselect with / "
                "without | mc with / without | ÷ ls -1 with / without | ÷ ls -f with / without | ÷ dialog with / without |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < folders.size(); ++i) {
        const Figures& f = all[i];
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", folders[i].label,
                    pair_cell({f.started, f.started_less_tiny}).c_str(), f.open.cell().c_str(), f.floor.cell().c_str(),
                    floor_ratio(f).c_str(), f.reopen_soon.cell().c_str(), f.reopen_later.cell().c_str(),
                    f.peak_mb.cell("MB").c_str(), f.dialog_peak_mb.cell("MB").c_str(), pair_cell(f.ls_names).c_str(), pair_cell(f.ls_unsorted).c_str(),
                    pair_cell(f.dialog).c_str(), pair_cell(f.mc).c_str(), ratios(f, f.ls_names).c_str(),
                    ratios(f, f.ls_unsorted).c_str(), ratios(f, f.dialog).c_str());
    }
    std::fflush(stdout);
}

// What one entry costs, 10k to 500k mixed names, against the 10k folder.
void per_entry_table(const std::vector<Folder>& folders, const std::vector<Figures>& all) {
    std::printf("\nCost per entry, mixed names (medians; µs an entry; ratio to the smallest folder listed):\n\n");
    std::printf("| Entries | Tolvane open (key) | ratio | floor | Tolvane without start-up | ls -1 without start-up | "
                "ls -f without start-up |\n|---|---|---|---|---|---|---|\n");
    double base = -1;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (!folders[i].mixed || folders[i].count < 10000 || all[i].open.ms.empty()) continue;
        const double n = folders[i].count / 1000.0;
        const double open = all[i].open.at(0.5) / n;
        if (base < 0) base = open;
        std::printf("| %s | %.3f | ×%.2f | %.3f | %.3f | %.3f | %.3f |\n", folders[i].label, open, open / base,
                    all[i].floor.at(0.5) / n, all[i].started_less_tiny.at(0.5) / n,
                    all[i].ls_names.without.at(0.5) / n, all[i].ls_unsorted.without.at(0.5) / n);
    }
    std::fflush(stdout);
}

void progress(const Folder& folder, const Figures& f) {
    const auto last = [](const Spread& s) { return s.ms.empty() ? -1 : s.ms.back(); };
    std::fprintf(stderr, "    %s: started %.1f, open %.1f, again %.1f, after a second %.1f ms; ls -1 %.1f, ls -f %.1f ms\n",
                 folder.label, last(f.started), last(f.open), last(f.reopen_soon), last(f.reopen_later),
                 last(f.ls_names.with), last(f.ls_unsorted.with));
}

}  // namespace

void directory_figures(const std::string& program, const fs::path& root, int rounds, bool quick) {
    std::fprintf(stderr, "Making the directories under %s ...\n", root.c_str());
    fs::create_directories(root / "start");
    fs::create_directories(root / "home");
    for (int i = 1; i <= 30; ++i) {
        const int fd = ::open((root / "start" / ("START" + std::to_string(i) + ".TXT")).c_str(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    const std::vector<Folder> folders = chosen(quick);
    for (const Folder& f : folders) make_files(root / f.dir, f);
    // A directory changed this recently is read afresh each time, not trusted.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    for (const bool pinned : {false, true}) {
        std::vector<Figures> all(folders.size());
        for (int round = 0; round < rounds; ++round) {
            std::fprintf(stderr, "  directories%s, round %d of %d\n", pinned ? " on processors 0 and 1" : "", round + 1,
                         rounds);
            for (size_t i = 0; i < folders.size(); ++i) {
                one_round(program, root, folders[i], pinned, all[i]);
                progress(folders[i], all[i]);
            }
        }
        table(pinned ? "Directories, pinned to processors 0 and 1 (taskset -c 0,1):" : "Directories, on every processor:",
              folders, all);
        if (!pinned) per_entry_table(folders, all);
    }
    cold_cache_figures(program, root, folders, rounds);
}

}  // namespace bench
