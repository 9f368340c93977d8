// Folders shaped like the collections users keep: titles made of words,
// regions and tags in brackets, mixed case, .bin/.a26/.a78, and the settings
// file the program writes among them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// `count` distinct names, the same for the same count and seed.
std::vector<std::string> collection_names(int count, unsigned seed = 1);

// Makes `dir` with the names of collection_names (empty files) and a
// TOLVANE.CFG, unless it exists already.
void make_collection(const std::filesystem::path& dir, int count);

}  // namespace bench
