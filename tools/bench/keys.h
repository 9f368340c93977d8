// Key latencies of the program's screens and of its peers (vim, less,
// dialog --menu), all sessions open at once and sampled in turn, one key
// each, so that the machine's load falls on all of them alike.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// Makes what the sessions show under `root` and prints one Markdown table
// of `samples` keys a session.
void key_figures(const std::string& program, const std::filesystem::path& root, int samples);

}  // namespace bench
