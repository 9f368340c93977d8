// The system's own tool under Debian's dosbox: the key that starts a send to
// the DOS program's first line on the screen, and dosbox's own start and end
// with nothing to run, beside it.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// Prints one Markdown table of `rounds` sends; says so and prints nothing
// more when dosbox is not on PATH.
void dos_tool_figures(const std::string& program, const std::filesystem::path& root, int rounds);

}  // namespace bench
