// Finding the program a launch names.
#include <dirent.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/dos/exec.h"
#include "platform/dos/internal.h"

namespace platform::dos::detail {

namespace {

// A host directory open for reading, closed when it goes.
class OpenDirectory {
public:
    explicit OpenDirectory(const std::string& path) : dir_(::opendir(path.c_str())) {}
    ~OpenDirectory() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

// The entry of that name in a host directory: the exact name, else the
// first in byte order of those that differ only in case, so that the choice
// is stable. Empty when there is none; false when the directory cannot be read.
bool entry_named(const std::string& dir, const std::string& wanted, std::string& found) {
    const OpenDirectory d(dir);
    if (d.get() == nullptr) return false;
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
