// What tolvane watch costs beside its peers: the time from a writer's
// close() (or its rename into place) to the tool's start, for Tolvane, entr
// and an `inotifywait -m` loop, each watching a folder of its own and written
// in turn, round after round; the images each tool got, whole or torn; and
// the watch's wake-ups while nothing changes.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// The tool every peer runs: `watch_bench --started FILE` notes the time and
// the ends of FILE (TOLVANE_FILE for Tolvane) in WATCH_BENCH_LOG.
int note_tool_start(int argc, char** argv);

// Measures `writes` writes a peer, in place and renamed over the file by
// turns, under `root`, with `tool` as every peer's tool, and prints one
// Markdown table. A peer that is not installed is left out with a line.
void watch_figures(const std::string& tolvane, const std::string& tool, const std::filesystem::path& root, int writes,
                   int idle_seconds);

}  // namespace bench
