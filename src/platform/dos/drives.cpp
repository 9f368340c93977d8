// Drives: letters mapped onto host directories, the current drive, the kind
// and free space of a drive, and the critical-error handler.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/listing.h"
#include "platform/dos/state.h"

namespace platform::dos {

namespace {

using detail::kDriveC;
using detail::kDrives;
using detail::state;

// Follows symbolic links, so a link to a directory counts. Every stat failure, a missing path or a
// denied one alike, reads as no directory.
bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The size check keeps the root itself: "/home/u//" becomes "/home/u", while "///" stops at "/"
// and never becomes empty, which in the map would mean an unmapped drive.
std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string home_directory() {
    // A relative or unset HOME is passed over for the password database; an empty result means
    // neither gave a home.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The host's working directory, the one the program was started in.
bool start_directory(std::string& directory, std::string& error) {
    std::array<char, 4096> cwd{};
    if (!::getcwd(cwd.data(), cwd.size())) {
        error = std::string("the start directory cannot be read: ") + std::strerror(errno);
        return false;
    }
    directory = cwd.data();
    return true;
}

// C: is the working directory, D: the home (index 3) and E: the whole host tree (index 4). Only an
// unreadable working directory makes this fail.
bool default_map(std::array<std::string, kDrives>& roots, std::string& error) {
    if (!start_directory(roots[kDriveC], error)) return false;
    // A home that is not there leaves D: absent rather than stopping the program.
    if (const std::string home = home_directory(); !home.empty() && is_directory(home)) {
        roots[3] = without_trailing_slashes(home);
    }
    roots[4] = "/";
    return true;
}

// Reads entries such as "C=/a;d=/b" into roots, which must come in empty because an empty slot is
// how a free letter is known. The first bad entry ends the parse with its reason in error; roots
// may then be partly filled, so the caller must drop it.
bool parse_map(const char* map_text, std::array<std::string, kDrives>& roots, std::string& error) {
    const std::string text = map_text;
    size_t start = 0;
    bool any = false;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        const std::string shown = printable(entry);
        // Moves on before the empty-entry test, so that its continue cannot loop on the same spot.
        // At the last entry end is text.size(), and start passes it to end the loop.
        start = end + 1;
        if (entry.empty()) continue;  // "C=/a;" or "C=/a;;D=/b"
        const char letter = entry[0];
        const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
        if (entry.size() < 3 || !is_letter || entry[1] != '=') {
            error = "entry \"" + shown + "\" is not a letter, '=' and a host directory";
            return false;
        }
        // Clearing bit 0x20 folds lower case onto upper: 'c' (0x63) becomes 'C' (0x43), index 2.
        // This holds only for letters, which the check above has made sure of.
        const int drive = (letter & ~0x20) - 'A';
        std::string path = entry.substr(2);
        if (path[0] != '/') {
            error = "entry \"" + shown + "\": the host directory must be an absolute path";
            return false;
        }
        // Case has been folded by now, so "C=/a;c=/b" is refused as well.
        if (!roots[drive].empty()) {
            error = "entry \"" + shown + "\": drive " + static_cast<char>('A' + drive) +
                    ": is mapped twice";
            return false;
        }
        if (!is_directory(path)) {
            error = "entry \"" + shown + "\": " + printable(path) + " is not a directory";
            return false;
        }
        // A directory the user may not list or enter would show as a drive that is there and empty.
        if (::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
            error = "entry \"" + shown + "\": " + printable(path) + " cannot be read: " + std::strerror(errno);
            return false;
        }
        roots[drive] = without_trailing_slashes(path);
        any = true;
    }
    // Reached with nothing mapped by an empty text or one of separators alone, such as ";;".
    if (!any) {
        error = "names no drive";
        return false;
    }
    if (roots[kDriveC].empty()) {
        error = "maps no C:, the drive Tolvane starts on";
        return false;
    }
    return true;
}

// The same three errors that dos_error offers to the critical-error handler; keep the two sets in
// step.
bool is_device_fault(int e) { return e == EIO || e == ENOMEDIUM || e == EROFS; }

}  // namespace

// A null map_text asks for the default map. The roots are built in a local array and stored only
// on success, so a refused map leaves the earlier one and the current directories as they were.
Outcome configure_drives(const char* map_text) {
    std::array<std::string, kDrives> roots;
    std::string error;
    const bool ok = map_text ? parse_map(map_text, roots, error) : default_map(roots, error);
    if (!ok) return {kInvalidDrive, error};
    detail::DriveMap& map = state().map;
    map.roots = roots;
    map.configured = true;
    map.start_drive = kDriveC;
    map.start_directory.clear();
    // Comes after the start drive and directory are set, as in start_in.
    reset_drives();
    return {};
}

void reset_drives() { state().back_to_start(); }

Outcome start_in(const std::string& host_directory) {
    // Has to come before the start fields are written: configuring later, on the first use of a
    // drive, would set them back to the root of C:.
    drive_root('C');  // the default map, where none was configured
    // Both sides of the comparison go through realpath, so links and ".." cannot hide that one
    // directory holds the other. The buffer it allocates is copied and freed at once.
    char* real = ::realpath(host_directory.c_str(), nullptr);
    if (real == nullptr) {
        return {kPathNotFound,
                "the start directory " + printable(host_directory) + " cannot be read: " + std::strerror(errno)};
    }
    const std::string start = real;
    std::free(real);
    // The deepest mapped directory that holds the start directory wins; C: first among equals.
    int best = -1;
    size_t best_length = 0;
    std::string below;
    for (int i = 0; i < kDrives; ++i) {
        // Counts from C: upwards and wraps round to A: and B: at the end. A later drive must have
        // a strictly longer root to win, so C: keeps a tie.
        const int drive = (kDriveC + i) % kDrives;
        const std::string& mapped_root = state().map.roots[drive];
        if (mapped_root.empty()) continue;
        char* mapped = ::realpath(mapped_root.c_str(), nullptr);
        // A mapped directory that has gone is passed over; the others may still hold the start
        // directory.
        if (mapped == nullptr) continue;
        const std::string root = mapped;
        std::free(mapped);
        // The slash test stops "/home/al" from claiming "/home/alice". The root "/" needs its own
        // case, since it already ends in the slash looked for.
        const bool inside = start == root || root == "/" ||
                            (start.compare(0, root.size(), root) == 0 && start[root.size()] == '/');
        if (!inside || (best >= 0 && root.size() <= best_length)) continue;
        best = drive;
        best_length = root.size();
        // For "/srv/x", the root "/srv" leaves "x" (from position 5) and the root "/" leaves
        // "srv/x" (from position 1).
        below = start == root ? "" : start.substr(root == "/" ? 1 : root.size() + 1);
    }
    if (best < 0) {
        return {kPathNotFound, "the start directory " + printable(start) + " lies on none of its drives"};
    }
    detail::DriveMap& map = state().map;
    map.start_drive = static_cast<uint8_t>(best);
    map.start_directory.clear();
    size_t at = 0;
    // Splits the rest into one host name per level: "src/dos" gives "src" and "dos". An empty rest
    // leaves the list empty, which is the root of the drive.
    while (at < below.size()) {
        size_t slash = below.find('/', at);
        if (slash == std::string::npos) slash = below.size();
        if (slash > at) map.start_directory.push_back(below.substr(at, slash - at));
        at = slash + 1;
    }
    reset_drives();
    return {};
}

Outcome start_here() {
    std::string directory;
    std::string error;
    if (!start_directory(directory, error)) return {kPathNotFound, error};
    return start_in(directory);
}

// Takes either case. An empty answer means an unmapped letter or no letter at all. If the default
// map cannot be built, the map stays unconfigured, the answer is empty and the next call tries
// again.
std::string drive_root(char letter) {
    if (!state().map.configured) {
        // Tests and tools that never configured the map get the default one.
        configure_drives(nullptr);
    }
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return {};
    return state().map.roots[letter - 'A'];
}

// Writes the form parse_map reads, in letter order and without a closing separator, for example
// "C=/a;D=/b".
std::string drive_map_text() {
    drive_root('C');  // the default map, where none was configured
    std::string text;
    const auto& roots = state().map.roots;
    for (int drive = 0; drive < kDrives; ++drive) {
        if (roots[drive].empty()) continue;
        if (!text.empty()) text += ';';
        text += static_cast<char>('A' + drive);
        text += '=';
        text += roots[drive];
    }
    return text;
}

// Counts from 0 for A:, unlike the arguments of drive_kind and free_space, where 0 is the current
// drive and 1 is A:.
uint8_t current_drive() { return state().current_drive; }

// Joins the stored host names onto the drive's root without checking that the directory still
// exists; a launch finds that out when its child changes into it.
std::string current_host_directory() {
    const uint8_t current = state().current_drive;
    std::string path = drive_root(static_cast<char>('A' + current));
    for (const std::string& name : state().directories[current]) path = detail::join(path, name);
    return path;
}

// Walks two paths side by side: text grows by DOS names, host by the real names, because each
// alias has to be looked up in the listing of its parent directory.
std::string current_directory() {
    const uint8_t current = state().current_drive;
    std::string text = std::string(1, static_cast<char>('A' + current)) + ":";
    std::string host = drive_root(static_cast<char>('A' + current));
    for (const std::string& name : state().directories[current]) {
        // Each step under the name DOS lists it by, which for a long name is its alias.
        std::string dos_name;
        int host_errno = 0;
        if (const auto listing = detail::list_directory(host, host_errno)) {
            if (const size_t i = listing->find_host_name(name); i != detail::Listing::npos) dos_name = listing->dos_name(i);
        }
        // The parent could not be listed or no longer holds the name, so the converted host name
        // stands in for the alias.
        if (dos_name.empty()) detail::host_to_cp437(name, dos_name);
        // DOS keeps and reports the current directory in upper case.
        for (char& c : dos_name) c = static_cast<char>(detail::upcase(static_cast<uint8_t>(c)));
        text += "\\" + dos_name;
        host = detail::join(host, name);
    }
    // Only the letter and colon are there, so this is the root: "C:" becomes "C:\", while deeper
    // directories end without a backslash.
    if (text.size() == 2) text += "\\";
    return text;
}

namespace detail {

// Refers to the live list, not a copy. The letter must be upper case, as it is used as an index
// directly.
const std::vector<std::string>& current_directory_of(char drive) { return state().directories[drive - 'A']; }

}  // namespace detail

uint8_t drive_kind(uint8_t drive) {
    // The current drive counts from 0 and the argument from 1, so C: goes from 2 to 3 here and
    // back to 2 when the letter is made.
    if (drive == 0) drive = static_cast<uint8_t>(state().current_drive + 1);
    if (drive > kDrives) return kNoDrive;
    const std::string root = drive_root(static_cast<char>('A' + drive - 1));
    if (root.empty()) return kNoDrive;
    // Floppy letters are answered from the map alone: no medium is touched.
    if (drive <= 2) return kFloppyDrive;
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0) {
        const int e = errno;
        if (is_device_fault(e)) {
            // Called so that the handler hears of the fault; the error number is not needed. The
            // letter is mapped though its device fails, so the drive is still reported as present.
            detail::dos_error(e, detail::Direction::read);
            return kOtherDrive;
        }
        return kNoDrive;
    }
    if (!S_ISDIR(st.st_mode)) return kNoDrive;
    struct statfs fs {};
    if (::statfs(root.c_str(), &fs) != 0) {
        detail::dos_error(errno, detail::Direction::read);
        return kOtherDrive;
    }
    return detail::kind_for_filesystem(static_cast<uint64_t>(fs.f_type));
}

// Returns 0 with the count in bytes, or a DOS error with bytes left at 0.
uint16_t free_space(uint8_t drive, uint64_t& bytes) {
    bytes = 0;
    if (drive == 0) drive = static_cast<uint8_t>(state().current_drive + 1);
    if (drive > kDrives) return kInvalidDrive;
    const std::string root = drive_root(static_cast<char>('A' + drive - 1));
    if (root.empty()) return kInvalidDrive;
    struct statvfs vfs {};
    if (::statvfs(root.c_str(), &vfs) != 0) {
        const int e = errno;
        // A root that has gone means the drive is invalid; the error table would call ENOENT a
        // missing file.
        return e == ENOENT || e == ENOTDIR ? kInvalidDrive : detail::dos_error(e, detail::Direction::read);
    }
    // f_bavail leaves out blocks reserved for the superuser and counts in f_frsize units: 1000
    // blocks of 4096 give 4096000 bytes. Widening first keeps the product from wrapping where
    // those types are 32 bits.
    bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return 0;
}

CriticalHandler critical_handler() { return state().critical; }
// A null handler switches the offer off, and dos_error then answers from its own numbers. The old
// handler is not returned, so read it first if it must be put back.
void set_critical_handler(CriticalHandler handler) { state().critical = handler; }

namespace detail {

ListingCache& listings() { return state().listings; }

// Types not listed count as fixed disks: a further local filesystem needs no entry, a further
// network one does.
uint8_t kind_for_filesystem(uint64_t filesystem_type) {
    switch (filesystem_type) {
        case 0x9660:      // ISO 9660
        case 0x15013346:  // UDF
            return kCdromDrive;
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x5346414F:  // AFS
        case 0x73757245:  // Coda
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x01021994:  // tmpfs
        case 0x858458F6:  // ramfs
            return kOtherDrive;
        default:
            return kFixedDrive;
    }
}

}  // namespace detail

}  // namespace platform::dos
