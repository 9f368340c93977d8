// Finding the program a launch names.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/dos/exec.h"
#include "platform/dos/internal.h"
#include "platform/dos/state.h"
#include "platform/fd.h"

namespace platform::dos {

namespace {

std::map<std::string, std::string>& program_paths() { return detail::state().program_paths; }

// Programs match by name without case, as DOS matches names.
std::string name_key(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string key(name);
    for (char& c : key) c = ascii_lower(c);
    return key;
}

}  // namespace

void set_program_path(std::string_view name, const std::string& host_path) {
    if (host_path.empty()) {
        program_paths().erase(name_key(name));
        return;
    }
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(host_path, ignored);
    program_paths()[name_key(name)] = absolute.empty() ? host_path : absolute.string();
}

std::string program_path(std::string_view name) {
    const auto found = program_paths().find(name_key(name));
    return found == program_paths().end() ? std::string() : found->second;
}

}  // namespace platform::dos

namespace platform::dos::detail {

namespace {

// The entry of that name in a host directory: the exact name, else the
// first in byte order of those that differ only in case, so that the choice
// is stable. Empty when there is none; false when the directory cannot be read.
bool entry_named(const std::string& dir, const std::string& wanted, std::string& found) {
    const DirStream d(dir.c_str());
    if (!d.valid()) {
        errno = d.error();
        return false;
    }
    found.clear();
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (entry == wanted) {
            found = entry;
            break;
        }
        if (ascii_same_without_case(entry, wanted) && (found.empty() || entry < found)) found = entry;
    }
    return true;
}

}  // namespace

uint16_t find_program(const char* program, std::string& path) {
    std::string_view name(program);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) return kFileNotFound;
    // A program named by its host file is that file, wherever it is; the
    // launch tells a directory or an unreadable file by their own words.
    if (std::string named = program_path(name); !named.empty()) {
        struct stat st{};
        if (::stat(named.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return kFileNotFound;
        path = std::move(named);
        return 0;
    }
    // A path names its own directory: the drive map resolves it.
    if (name.find_first_of("\\/:") != std::string_view::npos) return resolve(std::string(name).c_str(), path);

    const std::string dir = current_host_directory();
    std::string found;
    if (!entry_named(dir, cp437_to_host(name), found)) return errno == ENOENT ? kPathNotFound : launch_error(errno);
    if (!found.empty()) {
        path = dir + "/" + found;
        return 0;
    }
    // An 8.3 alias of a long host name is the drive map's to know.
    std::string aliased;
    if (resolve(std::string(name).c_str(), aliased) != 0) return kFileNotFound;
    path = aliased;
    return 0;
}

}  // namespace platform::dos::detail
