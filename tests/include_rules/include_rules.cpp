#include "include_rules/include_rules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// Each folder of src/ is a floor, and these are the floors below it that it
// may include. Host backends (terminal, scripted) stand beside the DOS layer
// and are reached only by the program's entry.
struct Floor {
    const char* folder;
    std::vector<std::string> below;
};
const Floor kFloors[] = {
    {"platform", {}},
    {"rom", {}},  // beside the floors: bytes in, a verdict out
    {"platform/dos", {"platform"}},
    {"platform/terminal", {"platform"}},
    {"platform/scripted", {"platform"}},
    {"system", {"platform/dos", "platform"}},
    {"console", {"system", "platform/dos", "platform"}},
    {"dialogs", {"console", "system", "platform/dos", "platform", "rom"}},
    {"app", {"dialogs", "console", "system", "platform/dos", "platform", "rom"}},
    {"app/cli", {"app", "dialogs", "console", "system", "platform/dos", "platform", "rom"}},
};

// Single files that may reach further than their floor.
struct Allowance {
    const char* file;
    const char* floor;
};
const Allowance kAllowances[] = {
    {"app/main.cpp", "platform/terminal"},  // the program installs its host
};

// Header-only libraries that reach no host, and the one file each may serve.
const Allowance kLibraryHeaders[] = {
    {"app/cli/info.cpp", "nlohmann/json.hpp"},  // the JSON lines of info, settings and types
    {"app/cli/settings.cpp", "nlohmann/json.hpp"},
    {"app/cli/types.cpp", "nlohmann/json.hpp"},
    {"app/cli/json_path.h", "nlohmann/json_fwd.hpp"},  // a host path in them
    {"app/cli/json_path.cpp", "nlohmann/json.hpp"},
};
bool library_allowed(const std::string& file, const std::string& header) {
    for (const Allowance& a : kLibraryHeaders)
        if (file == a.file && header == a.floor) return true;
    return false;
}

// What a file above the platform may include in angle brackets: the C++
// standard library and nothing else, so no POSIX, Linux or curses header.
const std::set<std::string> kStandardHeaders = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno",
    "cfenv", "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "compare",
    "complex", "concepts", "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg", "cstddef",
    "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque",
    "exception", "execution", "filesystem", "format", "forward_list", "fstream", "functional", "future",
    "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator", "latch", "limits",
    "list", "locale", "map", "memory", "memory_resource", "mutex", "new", "numbers", "numeric",
    "optional", "ostream", "queue", "random", "ranges", "ratio", "regex", "scoped_allocator", "semaphore",
    "set", "shared_mutex", "source_location", "span", "sstream", "stack", "stdexcept", "stop_token",
    "streambuf", "string", "string_view", "syncstream", "system_error", "thread", "tuple", "type_traits",
    "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector",
    "version",
};

struct Include {
    std::string file;    // the including file, relative to the root
    int line = 0;
    bool angled = false;
    std::string target;  // as written
};

bool is_source(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp";
}

// "system/files.cpp" and "system/files.h" are one module: "system/files".
std::string module_of(const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string folder_of(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

const Floor* floor_of(const std::string& folder) {
    for (const Floor& floor : kFloors) {
        if (folder == floor.folder) return &floor;
    }
    return nullptr;
}

bool on_the_platform(const std::string& folder) { return folder == "platform" || folder.starts_with("platform/"); }

std::vector<Include> read_includes(const fs::path& root, const std::string& file) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::ifstream in(root / file);
    std::string text;
    // A directive starts its line, so "// #include" in a comment does not count.
    for (int number = 1; std::getline(in, text); ++number) {
        std::smatch match;
        if (std::regex_search(text, match, kInclude)) {
            includes.push_back({file, number, match[1] == "<", match[2]});
        }
    }
    return includes;
}

// The file a quoted include names, relative to the root: beside the
// including file first, then from the root; empty when it is in neither.
std::string resolve(const fs::path& root, const Include& include) {
    const std::string folder = folder_of(include.file);
    const std::string beside = folder.empty() ? include.target : folder + "/" + include.target;
    if (fs::is_regular_file(root / beside)) return fs::path(beside).lexically_normal().generic_string();
    if (fs::is_regular_file(root / include.target)) return fs::path(include.target).lexically_normal().generic_string();
    return {};
}

bool may_reach(const std::string& file, const std::string& from, const std::string& to) {
    if (from == to) return true;
    if (const Floor* floor = floor_of(from)) {
        if (std::find(floor->below.begin(), floor->below.end(), to) != floor->below.end()) return true;
    }
    for (const Allowance& allowance : kAllowances) {
        if (file == allowance.file && to == allowance.floor) return true;
    }
    return false;
}

// The module graph: which modules a module includes, with one include that
// shows each edge.
struct Graph {
    std::map<std::string, std::map<std::string, std::string>> edges;  // from -> to -> "file:line"
};

// One cycle through each strongly connected set of modules (Tarjan's method),
// written as "a -> b -> a" with the includes that make it.
std::vector<std::string> find_cycles(const Graph& graph) {
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::set<std::string> on_stack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> components;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        index[node] = low[node] = next++;
        stack.push_back(node);
        on_stack.insert(node);
        if (const auto it = graph.edges.find(node); it != graph.edges.end()) {
            for (const auto& [to, where] : it->second) {
                if (!index.contains(to)) {
                    visit(to);
                    low[node] = std::min(low[node], low[to]);
                } else if (on_stack.contains(to)) {
                    low[node] = std::min(low[node], index[to]);
                }
            }
        }
        if (low[node] != index[node]) return;
        std::vector<std::string> component;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            on_stack.erase(member);
            component.push_back(member);
        } while (member != node);
        if (component.size() > 1) components.push_back(component);
    };
    for (const auto& [node, targets] : graph.edges) {
        if (!index.contains(node)) visit(node);
    }

    std::vector<std::string> cycles;
    for (std::vector<std::string>& component : components) {
        std::sort(component.begin(), component.end());
        const std::set<std::string> members(component.begin(), component.end());
        // Shortest way back to the first member, within the component.
        const std::string& start = component.front();
        std::map<std::string, std::string> came_from;
        std::vector<std::string> frontier = {start};
        std::string last;
        while (last.empty() && !frontier.empty()) {
            std::vector<std::string> next_frontier;
            for (const std::string& node : frontier) {
                for (const auto& [to, where] : graph.edges.at(node)) {
                    if (!members.contains(to)) continue;
                    if (to == start) {
                        last = node;
                        break;
                    }
                    if (came_from.contains(to)) continue;
                    came_from[to] = node;
                    next_frontier.push_back(to);
                }
                if (!last.empty()) break;
            }
            frontier = std::move(next_frontier);
        }
        std::vector<std::string> path = {start};
        for (std::string node = last; node != start; node = came_from[node]) path.insert(path.begin() + 1, node);
        path.push_back(start);
        std::string text = "include cycle: ";
        std::string how;
        for (size_t i = 0; i < path.size(); ++i) {
            text += (i ? " -> " : "") + path[i];
            if (i + 1 < path.size()) how += (i ? ", " : "") + graph.edges.at(path[i]).at(path[i + 1]);
        }
        cycles.push_back(text + " (" + how + ")");
    }
    return cycles;
}

}  // namespace

bool floors_below(const std::string& floor, std::vector<std::string>& below) {
    const Floor* found = floor_of(floor);
    if (found == nullptr) return false;
    below = found->below;
    return true;
}

std::vector<std::string> check_include_rules(const fs::path& source_root) {
    std::vector<std::string> problems;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
        if (entry.is_regular_file() && is_source(entry.path())) {
            files.push_back(entry.path().lexically_relative(source_root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());

    Graph graph;
    for (const std::string& file : files) {
        const std::string folder = folder_of(file);
        if (floor_of(folder) == nullptr) {
            problems.push_back(file + ": the folder '" + folder + "' is no floor of the include rules");
            continue;
        }
        graph.edges[module_of(file)];
        for (const Include& include : read_includes(source_root, file)) {
            const std::string where = file + ":" + std::to_string(include.line);
            if (include.angled) {
                if (!on_the_platform(folder) && !kStandardHeaders.contains(include.target) &&
                    !library_allowed(file, include.target)) {
                    problems.push_back(where + ": <" + include.target + "> above src/platform/, where only the C++ standard library may be included");
                }
                continue;
            }
            const std::string target = resolve(source_root, include);
            if (target.empty()) {
                problems.push_back(where + ": \"" + include.target + "\" is not in the source tree");
                continue;
            }
            const std::string target_folder = folder_of(target);
            if (!may_reach(file, folder, target_folder)) {
                problems.push_back(where + ": floor '" + folder + "' includes \"" + target + "\" of floor '" +
                                   target_folder + "', which is not below it");
            }
            if (module_of(target) != module_of(file)) {
                graph.edges[module_of(file)].emplace(module_of(target), file + " includes " + target);
            }
        }
    }
    for (std::string& cycle : find_cycles(graph)) problems.push_back(std::move(cycle));
    return problems;
}
