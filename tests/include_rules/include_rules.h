// The include rules of src/: the floors include only the floors below them,
// no file above src/platform/ includes a host header (POSIX, Linux, curses),
// and no two files reach each other through their includes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Every breach of the rules in the tree under `source_root`, one line each,
// naming the files; empty when the tree keeps them.
std::vector<std::string> check_include_rules(const std::filesystem::path& source_root);

// The floors a floor of src/ ("system", "platform/dos") may include, its own
// not counted; false when the folder is no floor.
bool floors_below(const std::string& floor, std::vector<std::string>& below);
