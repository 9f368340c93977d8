// Directories from 30 to 250,000 entries, opened in the file selector and
// listed by the program's peers (ls -1, ls -l, dialog --fselect, mc) in
// turn, round after round, on every processor and pinned to two.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// Makes the directories under `root` (once), measures `rounds` rounds and
// prints one Markdown table for each processor setting.
void directory_figures(const std::string& program, const std::filesystem::path& root, int rounds);

}  // namespace bench
