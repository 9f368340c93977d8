// Directories of 1,000 to 500,000 entries, of the bench's uniform names and
// of names shaped like a user's collection (each with a TOLVANE.CFG), opened
// in the file selector and listed by the program's peers (ls -1, ls -f,
// dialog --fselect, mc) in turn, round after round: on every processor,
// pinned to two, and with the page cache dropped first where that is allowed.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// Makes the directories under `root` (once), measures `rounds` rounds and
// prints the Markdown tables. `quick` measures fewer sizes.
void directory_figures(const std::string& program, const std::filesystem::path& root, int rounds, bool quick);

}  // namespace bench
