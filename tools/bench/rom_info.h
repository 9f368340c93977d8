// tolvane info over a collection's worth of ROM images beside md5sum over
// the same files: how far telling what each image is costs more than reading
// it for its digest. Two sets of 300: random bytes, and images shaped like
// real ones (6502 code and its tables, banks padded to their vectors).
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// Makes the images under `root` (once), measures `rounds` runs of each
// program a set and prints the Markdown table.
void rom_info_figures(const std::string& program, const std::filesystem::path& root, int rounds);

}  // namespace bench
