// A source tree of a few files in a directory of its own, for the tests of
// the checks that read the tree; and their findings as one text to print.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

using Files = std::vector<std::pair<std::string, std::string>>;  // path below the root, content

class Source_Tree {
public:
    Source_Tree(const std::string& kind, const Files& files) : dir_(kind) {
        for (const auto& [path, content] : files) {
            const std::filesystem::path full = dir_.path / path;
            std::filesystem::create_directories(full.parent_path());
            std::ofstream(full, std::ios::binary) << content;
        }
    }
    const std::filesystem::path& root() const { return dir_.path; }

private:
    TempDir dir_;
};

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
