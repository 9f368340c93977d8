// DOS paths over the drive map: drive letters, backslashes, "." and "..",
// names and aliases looked up without case.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/listing.h"

namespace platform::dos::detail {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Characters no DOS name may hold, wildcards included.
bool forbidden_in_new_name(std::string_view name) {
    for (const char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (std::string_view("\"*:<>?|").find(c) != std::string_view::npos) return true;
    }
    return false;
}

enum class Found { entry, missing, fault };

// Finds a DOS name in a host directory: the entry whose DOS name matches
// exactly, else the first that matches without case, else the entry of that
// very host name (so that an entry reachable by creating it can also be opened)
// unless the run keeps that name for another file.
Found find_in(const std::string& host_dir, std::string_view dos_name, Entry& found, int& host_errno) {
    const std::string host_name = cp437_to_host(dos_name);
    const bool kept_for_another = given_to_another(host_dir, dos_name, host_name);
    std::string cp437_of_host;
    // Quick answer for the common case: a valid 8.3 name that exists as spelt.
    if (!kept_for_another && host_to_cp437(host_name, cp437_of_host) && is_valid_83(cp437_of_host) &&
        describe_entry(host_dir, host_name, found)) {
        found.dos_name = cp437_of_host;
        return Found::entry;
    }
    const std::shared_ptr<const Listing> listing = list_directory(host_dir, host_errno);
    if (!listing) return Found::fault;
    size_t i = listing->find(dos_name);
    if (i == Listing::npos && !kept_for_another) i = listing->find_host_name(host_name);
    if (i == Listing::npos || !listing->entry(i, found)) return Found::missing;
    return Found::entry;
}

}  // namespace

std::string join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

namespace {

// A DOS path taken apart: its drive and its names, "." and ".." among them.
struct SplitPath {
    char drive = 0;
    std::vector<std::string> parts;
    bool wants_directory = false;  // it ends with a separator
    bool from_root = false;        // it starts with a separator
};

// False when the drive letter is no letter.
bool split(const char* dos_path, SplitPath& split_path) {
    std::string_view path = dos_path ? dos_path : "";
    split_path.drive = static_cast<char>('A' + current_drive());
    if (path.size() >= 2 && path[1] == ':') {
        split_path.drive = static_cast<char>(upcase(static_cast<uint8_t>(path[0])));
        path.remove_prefix(2);
    }
    if (split_path.drive < 'A' || split_path.drive > 'Z') return false;
    split_path.from_root = !path.empty() && is_separator(path[0]);
    size_t start = 0;
    while (start < path.size()) {
        size_t end = start;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (end > start) split_path.parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    split_path.wants_directory = !path.empty() && is_separator(path.back());
    return true;
}

// Where a walk down the names has got to.
struct Walk {
    std::string root;
    std::string host_dir;
    std::vector<std::string> stack;  // host directories below the root
    Entry last;
    bool at_entry = false;  // whether `last` describes host_dir's final step
};

Located fault(Location& where, uint16_t dos_error) {
    where.fault = dos_error;
    return Located::fault;
}

// Follows the names from the root, or from the drive's current directory for
// a path that does not start with a separator. Ends with Located::entry when
// every name was found, with the walk standing on the last one.
Located walk_down(const SplitPath& path, Walk& walk, Location& where) {
    if (!path.from_root) walk.stack = current_directory_of(path.drive);
    walk.host_dir = walk.root;
    for (const std::string& step : walk.stack) walk.host_dir = join(walk.host_dir, step);
    for (size_t i = 0; i < path.parts.size(); ++i) {
        const std::string& part = path.parts[i];
        const bool final_part = i + 1 == path.parts.size();
        if (part == ".") continue;
        if (part == "..") {
            if (!walk.stack.empty()) walk.stack.pop_back();  // never above the root
            walk.host_dir = walk.root;
            for (const std::string& step : walk.stack) walk.host_dir = join(walk.host_dir, step);
            walk.at_entry = false;
            continue;
        }
        Entry entry;
        int host_errno = 0;
        const Found found = find_in(walk.host_dir, part, entry, host_errno);
        if (found == Found::fault) {
            if (host_errno == ENOENT) return Located::path_missing;
            return fault(where, dos_error(host_errno, Direction::read));
        }
        if (found == Found::missing) {
            if (!final_part || path.wants_directory) return Located::path_missing;
            if (forbidden_in_new_name(part)) return Located::path_missing;
            where.host_path = join(walk.host_dir, cp437_to_host(part));
            return Located::name_missing;
        }
        const bool is_directory = (entry.attributes & kDirectory) != 0;
        if (!is_directory && (!final_part || path.wants_directory)) return Located::path_missing;
        walk.host_dir = join(walk.host_dir, entry.host_name);
        walk.stack.push_back(entry.host_name);
        walk.last = std::move(entry);
        walk.at_entry = true;
    }
    return Located::entry;
}

// Fills in the entry a walk ended on: a root is checked on the host, a
// directory reached by "." or ".." is described afresh.
Located describe_end(Walk& walk, Location& where) {
    if (walk.stack.empty()) {
        // A drive whose directory went away (an unplugged disk) has no root either.
        struct stat st {};
        if (::stat(walk.host_dir.c_str(), &st) != 0) {
            const int e = errno;
            where = Location{};
            if (e == ENOENT || e == ENOTDIR) return Located::path_missing;
            return fault(where, dos_error(e, Direction::read));
        }
        if (!S_ISDIR(st.st_mode)) {
            where = Location{};
            return Located::path_missing;
        }
        where.host_path = walk.host_dir;
        where.is_root = true;
        where.is_directory = true;
        return Located::entry;
    }
    if (!walk.at_entry) {
        std::string parent = walk.root;
        for (size_t i = 0; i + 1 < walk.stack.size(); ++i) parent = join(parent, walk.stack[i]);
        if (!describe_entry(parent, walk.stack.back(), walk.last)) return Located::path_missing;
    }
    where.host_path = walk.host_dir;
    where.is_directory = (walk.last.attributes & kDirectory) != 0;
    where.entry = std::move(walk.last);
    return Located::entry;
}

}  // namespace

Located locate(const char* dos_path, Location& where) {
    where = Location{};
    SplitPath path;
    if (!split(dos_path, path)) return Located::path_missing;
    Walk walk;
    walk.root = drive_root(path.drive);
    if (walk.root.empty()) return Located::path_missing;
    where.drive = path.drive;
    const Located walked = walk_down(path, walk, where);
    if (walked != Located::entry) return walked;
    return describe_end(walk, where);
}

uint16_t error_of(Located located, const Location& where) {
    switch (located) {
        case Located::entry: return kNoError;
        case Located::name_missing: return kFileNotFound;
        case Located::path_missing: return kPathNotFound;
        case Located::fault: return where.fault;
    }
    return kGeneralFailure;
}

}  // namespace platform::dos::detail

namespace platform::dos {

uint16_t resolve(const char* dos_path, std::string& host_path) {
    detail::Location where;
    const detail::Located located = detail::locate(dos_path, where);
    host_path = where.host_path;
    return detail::error_of(located, where);
}

namespace {

// The names below `root` that lead to `path`, when `root` holds it.
bool names_below(const std::filesystem::path& root, const std::filesystem::path& path,
                 std::vector<std::string>& names) {
    names.clear();
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the empty last element of "/srv/"
        if (p == path.end() || *p != *r) return false;
    }
    for (; p != path.end(); ++p) {
        if (!p->empty()) names.push_back(p->string());
    }
    return true;
}

// The drive whose directory holds the path most closely; 0 when none does.
char closest_drive(const std::filesystem::path& path, std::vector<std::string>& names, bool canonical) {
    char best = 0;
    size_t best_depth = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = drive_root(letter);
        if (root.empty()) continue;
        std::error_code ignored;
        const std::filesystem::path root_path =
            canonical ? std::filesystem::weakly_canonical(root, ignored) : std::filesystem::path(root);
        std::vector<std::string> below;
        if (!names_below(root_path, path, below)) continue;
        const size_t depth = static_cast<size_t>(std::distance(root_path.begin(), root_path.end()));
        if (best == 0 || depth > best_depth) {
            best = letter;
            best_depth = depth;
            names = below;
        }
    }
    return best;
}

}  // namespace

HostPathFit dos_path_for(const std::string& host_path, std::string& dos_path) {
    dos_path.clear();
    if (host_path.empty()) return HostPathFit::no_directory;
    std::filesystem::path path(host_path);
    if (path.is_relative()) {
        std::error_code e;
        const std::filesystem::path cwd = std::filesystem::current_path(e);
        if (e) return HostPathFit::no_directory;
        path = cwd / path;
    }
    path = path.lexically_normal();
    std::vector<std::string> names;
    char drive = closest_drive(path, names, false);
    if (drive == 0) {
        // Reached through a link from outside every drive, or into one.
        std::error_code ignored;
        drive = closest_drive(std::filesystem::weakly_canonical(path, ignored), names, true);
    }
    if (drive == 0) return HostPathFit::on_no_drive;

    std::string text = std::string(1, drive) + ":";
    std::string host_dir = drive_root(drive);
    if (names.empty()) {
        dos_path = text + "\\";
        return HostPathFit::named;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        int host_errno = 0;
        const std::shared_ptr<const detail::Listing> listing = detail::list_directory(host_dir, host_errno);
        if (!listing) return HostPathFit::no_directory;
        const size_t found = listing->find_host_name(names[i]);
        std::string dos_name;
        if (found != detail::Listing::npos) {
            if (!last && !listing->is_directory(found)) return HostPathFit::no_directory;
            dos_name = listing->dos_name(found);
        } else {
            if (!last) return HostPathFit::no_directory;
            // A file still to be made: DOS creates it under the name as spelt.
            std::string upper;
            if (!detail::host_to_cp437(names[i], dos_name)) return HostPathFit::no_dos_name;
            for (const char c : dos_name) upper += static_cast<char>(detail::upcase(static_cast<uint8_t>(c)));
            if (!detail::is_valid_83(upper)) return HostPathFit::no_dos_name;
        }
        text += "\\" + dos_name;
        host_dir = detail::join(host_dir, names[i]);
    }
    // A new name that another entry answers to without case would name that entry.
    detail::Location where;
    const detail::Located found = detail::locate(text.c_str(), where);
    if ((found != detail::Located::entry && found != detail::Located::name_missing) || where.host_path != host_dir) {
        return HostPathFit::no_dos_name;
    }
    dos_path = text;
    return HostPathFit::named;
}

uint16_t long_name(const char* dos_path, std::string& name) {
    name.clear();
    detail::Location where;
    const detail::Located located = detail::locate(dos_path, where);
    if (located != detail::Located::entry) return detail::error_of(located, where);
    if (where.is_root) return 0;
    std::string_view host = where.entry.host_name;
    while (!host.empty()) {
        char32_t c = 0;
        const int length = cp437::decode_utf8(host, c);
        if (length <= 0) {
            name += '?';  // a sequence cut short at the end
            break;
        }
        const int code = c == 0xFFFD ? -1 : cp437::from_unicode(c);
        name += code > 0 ? static_cast<char>(code) : '?';
        host.remove_prefix(static_cast<size_t>(length));
    }
    return 0;
}

bool host_text_to_cp437(const std::string& host, std::string& cp437) { return detail::host_to_cp437(host, cp437); }

std::string cp437_text_to_host(const std::string& cp437) { return detail::cp437_to_host(cp437); }

std::string printable(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    const auto escape = [&out](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    };
    const auto c1 = [](char32_t c) { return c >= 0x80 && c <= 0x9F; };
    // Marks that reorder or hide the text after them: a name holding U+202E
    // shows "\u202Enib.exe" as "exe.bin". Every bidi control (the Arabic
    // letter mark, the left-to-right and right-to-left marks, embeddings,
    // overrides and isolates), the zero-width spaces and joiners, the BOM.
    const auto hidden_mark = [](char32_t c) {
        return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
    };
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        char32_t c = byte;
        int length = byte < 0x80 ? 1 : cp437::decode_utf8(text, c);
        // A byte of no whole character stands for itself: a raw C1 byte is a
        // control to an 8-bit terminal.
        if (length == 0 || (length == 1 && byte >= 0x80)) {
            length = 1;
            c = byte;
        }
        const bool control = c < 0x20 || c == 0x7F || c1(c) || hidden_mark(c);
        for (int i = 0; i < length; ++i) {
            if (control) escape(static_cast<unsigned char>(text[static_cast<size_t>(i)]));
            else out += text[static_cast<size_t>(i)];
        }
        text.remove_prefix(static_cast<size_t>(length));
    }
    return out;
}

}  // namespace platform::dos
