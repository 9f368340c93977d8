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

struct Figures {
    Spread started, open, reopen_soon, reopen_later, peak_mb, ls_names, ls_unsorted, dialog, mc;
};

// Each peer on the 30 entries of the start directory: what its start-up costs.
struct Startup {
    Spread ls_names, ls_unsorted, dialog, mc;
    std::string text() const;
};

// Wall time of a command run to its end, its output to /dev/null; nothing
// when it failed.
std::optional<double> run_ms(const std::vector<std::string>& argv);

Startup peer_startup(const std::filesystem::path& root, bool pinned, int rounds);
// Every program once on one folder, in the same order each round.
void one_round(const std::string& program, const std::filesystem::path& root, const Folder& folder, bool pinned,
               Figures& f);
// "with / without" start-up, medians.
std::string pair_cell(const Spread& with, const Spread& startup);
// Tolvane over a peer, with start-up and without.
std::string ratios(const Spread& started, const Spread& open, const Spread& peer, const Spread& peer_startup);
// The mixed folders of 60k names and more, the page cache dropped before each
// program; a line saying so when the bench may not drop it.
void cold_cache_figures(const std::string& program, const std::filesystem::path& root,
                        const std::vector<Folder>& folders, int rounds);

}  // namespace bench
