// The house rules of the sources, beside the include rules: how long a file
// and a function may be, who owns the host's file descriptors, and the tables
// that are the one home of their facts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

constexpr int kMostLinesInAFile = 500;
constexpr int kMostLinesInAFunction = 60;

// Each check reads every .h and .cpp file under the `folders` of `root` and
// gives one line per breach, naming the file (relative to `root`), the line
// and what broke; empty when the files keep the rule.
using Folders = std::vector<std::string>;

// No file longer than kMostLinesInAFile lines.
std::vector<std::string> check_file_lengths(const std::filesystem::path& root, const Folders& folders);

// No function body longer than kMostLinesInAFunction lines, from its opening
// brace's line to its closing brace's.
std::vector<std::string> check_function_lengths(const std::filesystem::path& root, const Folders& folders);

// platform::Fd (src/platform/fd.h) is the one owner of descriptors: only it
// closes one or makes a pipe, and every other call that makes a descriptor
// (open, openat, dup, socket, inotify_init1, fcntl's F_DUPFD...) hands it to
// an Fd in the same statement, so that no raw descriptor can leak or be
// closed twice; a directory stream is opened and closed by platform::DirStream
// alone. A few functions are allowed by name, each with its reason.
std::vector<std::string> check_descriptor_owner(const std::filesystem::path& root, const Folders& folders);

// Each floor's suite links only its floor and those below (the include rules'
// floors): `links` is what the build wrote to generated/suite_links.txt, a
// suite a line followed by the libraries of ours it reaches.
std::vector<std::string> check_suite_links(const std::string& links);

// The version is written once, in CMakeLists.txt's project(): no file under
// the `folders` of `root` writes `version` as the program's: after "Version",
// "Tolvane", "tolvane (" or "tolvane_"; they take it from the build.
// Pictures (.svg) and binary files are not read.
std::vector<std::string> check_version_written_once(const std::filesystem::path& root, const Folders& folders,
                                                    const std::string& version);

// A table is the one home of its facts: the files it serves write none of
// them out. The selector's cells are kLayout's and kButtons' (in
// src/dialogs/selector_state.h): no other selector file writes "X + 3" or
// compares the pointer's column with a number.
std::vector<std::string> check_selector_cells(const std::filesystem::path& root);
// A table is the one home of its facts: no source under the `folders` of
// `root` but the table's own `home` writes one of `facts` (a scheme's name,
// say) as a string literal; the others take the fact from the table. Each
// breach is named with the fact's kind, `what`.
std::vector<std::string> check_one_home(const std::filesystem::path& root, const Folders& folders,
                                        const std::string& home, const std::vector<std::string>& facts,
                                        const std::string& what);
