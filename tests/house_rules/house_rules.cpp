#include "house_rules/house_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "house_rules/source_scan.h"
#include "include_rules/include_rules.h"

namespace fs = std::filesystem;

namespace {

struct Source {
    std::string path;  // relative to the root, with forward slashes
    std::string text;
};

std::vector<Source> read_sources(const fs::path& root, const Folders& folders) {
    std::vector<Source> sources;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            sources.push_back({entry.path().lexically_relative(root).generic_string(), text.str()});
        }
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return sources;
}

int line_count(const std::string& text) {
    const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

int line_at(const std::string& text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Functions that may hold raw descriptors, and why.
struct DescriptorAllowance {
    const char* file;
    const char* function;
    const char* why;
};
const DescriptorAllowance kDescriptorAllowances[] = {
    {"src/platform/dos/exec.cpp", "become_program",
     "the forked child deals out its terminal and report pipe as descriptors 0 to 3 before execve; "
     "no destructor runs there"},
    {"src/platform/dos/exec.cpp", "become_attached_program",
     "the forked child closes on exec what it must not pass on; no destructor runs there"},
};

const char kOwner[] = "src/platform/fd.h";

// What a host call does with descriptors.
enum class Call { closes, makes_two, makes_one, dir_stream };

struct HostCall {
    std::string name;
    Call kind;
    size_t offset;
};

// The host's descriptor calls in code (comments and strings blanked): "::open(" and
// the like, not a member's ".open(" or another namespace's "dos::open(".
std::vector<HostCall> descriptor_calls(const std::string& code) {
    static const std::regex kCall(
        R"((::)?\b(close|close_range|pipe|pipe2|socketpair|open|openat|openat2|creat|dup|dup2|dup3|socket|accept|)"
        R"(accept4|inotify_init|inotify_init1|epoll_create|epoll_create1|eventfd|signalfd|timerfd_create|)"
        R"(memfd_create|posix_openpt|pidfd_open|fcntl|opendir|fdopendir|closedir)\s*\()");
    // Names the project also gives its own functions count only as "::name(".
    static const std::regex kAmbiguous("close|open|creat|accept|socket");
    std::vector<HostCall> calls;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), kCall); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const size_t at = static_cast<size_t>(m.position(0));
        const bool global = m[1].matched;
        const char before = at > 0 ? code[at - 1] : ' ';
        if (global && (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '>')) continue;
        if (!global && (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.' ||
                        before == '>' || before == ':' || before == '~' || std::regex_match(m[2].str(), kAmbiguous)))
            continue;
        const std::string name = m[2];
        if (name == "fcntl") {
            const size_t end = code.find(';', at);
            if (code.substr(at, end - at).find("F_DUPFD") == std::string::npos) continue;
        }
        const Call kind = name == "close" || name == "close_range"                     ? Call::closes
                          : name == "pipe" || name == "pipe2" || name == "socketpair" ? Call::makes_two
                          : name.ends_with("dir")                                     ? Call::dir_stream
                                                                                      : Call::makes_one;
        calls.push_back({name, kind, at});
    }
    return calls;
}

// The statement around `offset`: from the ; { or } before it to the ; { or }
// after it. A lambda's body is part of the statement it is written in, so
// "fd.reset(retry_on_signal([&] { return ::open(...); }))" is one.
std::string statement_at(const std::string& code, size_t offset) {
    static const std::regex kLambdaHead(R"(\]\s*(\([^()]*\))?\s*(mutable\s*)?(->\s*[\w:<>]+\s*)?$)");
    size_t start = offset;
    for (;;) {
        const size_t before = code.find_last_of(";{}", start == 0 ? 0 : start - 1);
        if (before == std::string::npos || start == 0) {
            start = 0;
            break;
        }
        start = before;
        const size_t from = before >= 200 ? before - 200 : 0;
        if (code[before] != '{' || !std::regex_search(code.substr(from, before - from), kLambdaHead)) {
            ++start;
            break;
        }
    }
    const size_t end = code.find_first_of(";{}", offset);
    return code.substr(start, (end == std::string::npos ? code.size() : end) - start);
}

bool handed_to_an_fd(const std::string& statement) {
    static const std::regex kOwned(R"(\bFd\b|\.reset\s*\()");
    return std::regex_search(statement, kOwned);
}

bool allowed(const std::string& file, const std::vector<FunctionBody>& bodies, int line) {
    for (const DescriptorAllowance& allowance : kDescriptorAllowances) {
        if (file != allowance.file) continue;
        for (const FunctionBody& body : bodies) {
            if (body.name == allowance.function && line >= body.first_line && line < body.first_line + body.lines)
                return true;
        }
    }
    return false;
}

// The floor each suite tests: "" for none, "*" for a suite that runs the whole program.
struct SuiteFloor {
    const char* suite;
    const char* floor;
};
const SuiteFloor kSuiteFloors[] = {
    {"test_platform", "platform"},
    {"test_platform_dos", "platform/dos"},
    {"test_platform_terminal", "platform/terminal"},
    {"test_platform_terminal_host", "platform/terminal"},
    {"test_system", "system"},
    {"test_console", "console"},
    {"test_dialogs", "dialogs"},
    {"test_app", "app"},
    {"test_rom", "rom"},
    {"test_include_rules", ""},
    {"test_house_rules", "rom"},
    {"test_e2e", "*"},
    {"test_cart", "*"},
};

// The floor of each of our libraries; a floor's test support stands on it.
struct LibraryFloor {
    const char* library;
    const char* floor;
};
const LibraryFloor kLibraryFloors[] = {
    {"tv_platform", "platform"},
    {"tv_scripted", "platform/scripted"},
    {"tv_test_machine", "platform/scripted"},
    {"tv_dos", "platform/dos"},
    {"tv_test_dos", "platform/dos"},
    {"tv_terminal_core", "platform/terminal"},
    {"tv_terminal", "platform/terminal"},
    {"tv_rom", "rom"},
    {"tv_system", "system"},
    {"tv_test_system", "system"},
    {"tv_console", "console"},
    {"tv_test_console", "console"},
    {"tv_dialogs", "dialogs"},
    {"tv_test_dialogs", "dialogs"},
    {"tv_app", "app"},
    {"tv_test_support", "app"},
    {"tv_cart", "tools/cart"},
};

// The floors a suite of `floor` may link: its own, those below, and the
// scripted host every suite drives the program through.
std::vector<std::string> reachable_floors(const std::string& floor) {
    std::vector<std::string> floors;
    if (floor.empty()) return floors;
    floors_below(floor, floors);
    floors.push_back(floor);
    floors.push_back("platform/scripted");
    return floors;
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A version as a regular expression, its dots meant as dots.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::vector<std::string> check_file_lengths(const fs::path& root, const Folders& folders) {
    std::vector<std::string> problems;
    for (const Source& source : read_sources(root, folders)) {
        const int lines = line_count(source.text);
        if (lines > kMostLinesInAFile)
            problems.push_back(source.path + ": " + std::to_string(lines) + " lines, over the " +
                               std::to_string(kMostLinesInAFile) + " a file may have: split it by what it holds");
    }
    return problems;
}

std::vector<std::string> check_function_lengths(const fs::path& root, const Folders& folders) {
    std::vector<std::string> problems;
    for (const Source& source : read_sources(root, folders)) {
        for (const FunctionBody& body : function_bodies(source.text)) {
            if (body.lines > kMostLinesInAFunction)
                problems.push_back(source.path + ":" + std::to_string(body.first_line) + ": function " + body.name +
                                   " is " + std::to_string(body.lines) + " lines long, over the " +
                                   std::to_string(kMostLinesInAFunction) + " a function may have: split it by what it does");
        }
    }
    return problems;
}

std::vector<std::string> check_descriptor_owner(const fs::path& root, const Folders& folders) {
    std::vector<std::string> problems;
    for (const Source& source : read_sources(root, folders)) {
        if (source.path == kOwner) continue;
        const std::string code = code_only(source.text);
        const std::vector<FunctionBody> bodies = function_bodies(source.text);
        for (const HostCall& call : descriptor_calls(code)) {
            const int line = line_at(code, call.offset);
            if (allowed(source.path, bodies, line)) continue;
            const std::string where = source.path + ":" + std::to_string(line) + ": " + call.name + "() ";
            if (call.kind == Call::closes) {
                problems.push_back(where + "closes a descriptor outside " + kOwner + ": let its platform::Fd close it");
            } else if (call.kind == Call::dir_stream) {
                problems.push_back(where + "outside " + kOwner + ": let a platform::DirStream own the stream");
            } else if (call.kind == Call::makes_two) {
                problems.push_back(where + "outside " + kOwner + ": make the pair with platform::make_pipe");
            } else if (!handed_to_an_fd(statement_at(code, call.offset))) {
                problems.push_back(where + "makes a descriptor that the statement does not hand to a platform::Fd");
            }
        }
    }
    return problems;
}

std::vector<std::string> check_suite_links(const std::string& links) {
    std::vector<std::string> problems;
    std::istringstream in(links);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> words = words_of(line);
        if (words.empty()) continue;
        const std::string& suite = words[0];
        const SuiteFloor* suite_floor = nullptr;
        for (const SuiteFloor& s : kSuiteFloors)
            if (suite == s.suite) suite_floor = &s;
        if (suite_floor == nullptr) {
            problems.push_back(suite + ": a suite the house rules do not know: give it its floor in kSuiteFloors");
            continue;
        }
        if (std::string(suite_floor->floor) == "*") continue;
        const std::vector<std::string> reachable = reachable_floors(suite_floor->floor);
        for (size_t i = 1; i < words.size(); ++i) {
            const LibraryFloor* library = nullptr;
            for (const LibraryFloor& l : kLibraryFloors)
                if (words[i] == l.library) library = &l;
            if (library == nullptr) {
                problems.push_back(suite + " links " + words[i] +
                                   ", a library the house rules do not know: give it its floor in kLibraryFloors");
            } else if (std::string(suite_floor->floor).empty()) {
                problems.push_back(suite + " links " + words[i] + ", though it tests no floor of the program");
            } else if (std::find(reachable.begin(), reachable.end(), library->floor) == reachable.end()) {
                problems.push_back(suite + " links " + words[i] + " of the floor '" + library->floor +
                                   "', which is not its floor '" + suite_floor->floor + "' nor below it");
            }
        }
    }
    return problems;
}

std::vector<std::string> check_version_written_once(const fs::path& root, const Folders& folders,
                                                    const std::string& version) {
    const std::regex written("(Version:?[ \\t]+|Tolvane[ \\t]+|tolvane[ \\t]+\\(|tolvane_)" + escaped(version) +
                             "(?![0-9A-Za-z.])");
    std::vector<std::string> problems;
    for (const std::string& folder : folders) {
        std::vector<fs::path> files;
        if (fs::is_regular_file(root / folder)) files.push_back(root / folder);
        if (fs::is_directory(root / folder))
            for (const auto& entry : fs::recursive_directory_iterator(root / folder))
                if (entry.is_regular_file() && entry.path().extension() != ".svg") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream read;
            read << in.rdbuf();
            const std::string text = read.str();
            if (text.find('\0') != std::string::npos) continue;
            std::smatch match;
            if (!std::regex_search(text, match, written)) continue;
            problems.push_back(file.lexically_relative(root).generic_string() + ":" +
                               std::to_string(line_at(text, static_cast<size_t>(match.position(0)))) +
                               ": writes the version \"" + match.str(0) +
                               "\": take it from the build (Version in the program and tests, @PROJECT_VERSION@ "
                               "in a file CMake makes)");
        }
    }
    return problems;
}

std::vector<std::string> check_selector_cells(const fs::path& root) {
    const std::string kFiles = "src/dialogs/selector";
    const std::string kHome = "src/dialogs/selector_state.h";
    static const std::regex kWritten(R"(\b[XY]\s*\+\s*[0-9]+|\b[LH]\s*(==|!=|<=|>=|<|>|-)\s*[0-9]+)");
    std::vector<std::string> problems;
    for (const Source& source : read_sources(root, {"src"})) {
        if (!source.path.starts_with(kFiles) || source.path == kHome) continue;
        const std::string code = code_only(source.text);
        for (auto it = std::sregex_iterator(code.begin(), code.end(), kWritten); it != std::sregex_iterator(); ++it) {
            problems.push_back(source.path + ":" + std::to_string(line_at(code, static_cast<size_t>(it->position(0)))) +
                               ": writes \"" + it->str(0) + "\", a cell of the selector: take it from kLayout or "
                               "kButtons in " + kHome);
        }
    }
    return problems;
}

std::vector<std::string> check_one_home(const fs::path& root, const Folders& folders, const std::string& home,
                                        const std::vector<std::string>& facts, const std::string& what) {
    std::vector<std::string> problems;
    for (const Source& source : read_sources(root, folders)) {
        if (source.path == home) continue;
        for (const StringLiteral& literal : string_literals(source.text)) {
            if (std::find(facts.begin(), facts.end(), literal.text) == facts.end()) continue;
            problems.push_back(source.path + ":" + std::to_string(literal.line) + ": writes the " + what + " \"" +
                               literal.text + "\": take it from its row in " + home);
        }
    }
    return problems;
}
