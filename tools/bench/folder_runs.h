// One folder opened by the program and listed by each peer, and the peers'
// start-up on a small directory, for the directory tables.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/measure.h"

namespace bench {

struct Folder {
    const char* label;
    const char* dir;
    int count;
    const char* pattern;  // printf pattern of uniform names, numbered from 1; null for a collection
    bool mixed;
    bool quick;  // measured in the quick run too
};

// A peer's runs on a folder: the whole run, and the run less the same
// program's run on the 30 entries of the start directory in the same round
// (the directory Tolvane's selector shows before the key that opens the
// folder), so that each program's start-up is taken off under the same load.
struct PeerRuns {
    Spread with, without;
};

struct Figures {
    Spread started, started_less_tiny, open, reopen_soon, reopen_later, peak_mb, dialog_peak_mb, floor;
    PeerRuns ls_names, ls_unsorted, dialog, mc;
};

// Wall time of a command run to its end, its output to /dev/null; nothing
// when it failed.
std::optional<double> run_ms(const std::vector<std::string>& argv);

// Every program once on one folder and once on the start directory, in the
// same order each round; the floor (tools/bench/floor.h) on the same processors.
void one_round(const std::string& program, const std::filesystem::path& root, const Folder& folder, bool pinned,
               Figures& f);
// "with / without" start-up, medians.
std::string pair_cell(const PeerRuns& peer);
// Tolvane over a peer: with start-up, and less each one's run on the start directory.
std::string ratios(const Figures& f, const PeerRuns& peer);
// Tolvane's open from its key over the floor.
std::string floor_ratio(const Figures& f);
// The mixed folders of 60k names and more, the page cache dropped before each
// program; a line saying so when the bench may not drop it.
void cold_cache_figures(const std::string& program, const std::filesystem::path& root,
                        const std::vector<Folder>& folders, int rounds);

}  // namespace bench
