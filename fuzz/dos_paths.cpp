// DOS paths over a hostile tree: names that are no 8.3 names, bytes that are
// not UTF-8, look-alikes, names differing in case only, links in a loop and
// dangling. Whatever DOS path is asked for, what it resolves to lies inside
// its drive's directory; every name a directory lists resolves back to its
// entry, and a search lists the same names.
//
// Input: the tree (drives C: and D:, up to 24 entries), then DOS paths.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/listing.h"
#include "scratch_dir.h"
#include "support/fresh_machine.h"

namespace fs = std::filesystem;
namespace dos = platform::dos;
namespace detail = platform::dos::detail;

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    std::fprintf(stderr, "%s: \"%s\"\n", what.c_str(), path.c_str());
    std::abort();
}

struct Drives {
    fs::path base;
    std::string c;
    std::string d;
};

const Drives& drives() {
    static const Drives made = [] {
        Drives d;
        d.base = Make_Scratch_Dir("paths");
        d.c = (d.base / "c").string();
        d.d = (d.base / "d").string();
        fs::create_directories(d.c);
        fs::create_directories(d.d);
        return d;
    }();
    return made;
}

void empty(const std::string& dir) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) fs::remove_all(entry.path(), ignored);
}

// A host name of any bytes a Linux directory can hold.
std::string host_name(FuzzInput& input) {
    std::string name = input.text(40);
    for (char& c : name) {
        if (c == '/' || c == '\0') c = '_';
    }
    if (name.empty() || name == "." || name == "..") name = "x" + name;
    return name;
}

void build_tree(FuzzInput& input) {
    const Drives& d = drives();
    empty(d.c);
    empty(d.d);
    std::vector<std::string> directories = {d.c, d.d};
    std::vector<std::string> all = {d.c, d.d};
    const int count = input.integer_in(0, 24);
    for (int i = 0; i < count && input.remaining() > 0; ++i) {
        const std::string& parent = directories[input.integer_in<size_t>(0, directories.size() - 1)];
        const std::string path = parent + "/" + host_name(input);
        std::error_code ignored;
        switch (input.integer_in(0, 5)) {
        case 0:
        case 1:
            if (fs::create_directory(path, ignored)) directories.push_back(path);
            break;
        case 2:
        case 3:
            std::ofstream(path, std::ios::binary) << input.text(8);
            break;
        case 4:  // a link to an entry made before (a directory link may loop)
            ::symlink(all[input.integer_in<size_t>(0, all.size() - 1)].c_str(), path.c_str());
            break;
        default:  // a link to nothing
            ::symlink((path + ".missing").c_str(), path.c_str());
            break;
        }
        all.push_back(path);
    }
}

std::string root_of(char drive) { return drive == 'C' ? drives().c : drives().d; }

// A resolved host path stays inside the drive's directory, spelt without "."
// or ".." steps that could lead above it.
void check_inside(const std::string& dos_path, const std::string& host, char drive) {
    const std::string root = root_of(drive);
    if (host == root) return;
    if (host.compare(0, root.size() + 1, root + "/") != 0) fail("resolved outside its drive", dos_path);
    size_t start = root.size() + 1;
    while (start <= host.size()) {
        size_t end = host.find('/', start);
        if (end == std::string::npos) end = host.size();
        const std::string step = host.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") fail("resolved through \"" + step + "\"", dos_path);
        start = end + 1;
    }
}

void check_path(const std::string& dos_path) {
    detail::Location where;
    const detail::Located result = detail::locate(dos_path.c_str(), where);
    if (result != detail::Located::entry && result != detail::Located::name_missing) return;
    if (where.drive != 'C' && where.drive != 'D') fail("resolved on an unmapped drive", dos_path);
    check_inside(dos_path, where.host_path, where.drive);
}

// Every name the directory lists resolves back to its entry, and a search
// with *.* lists the same names.
void check_listing(const std::string& dos_dir, const std::string& host_dir, int depth) {
    int host_errno = 0;
    const std::shared_ptr<const detail::Listing> listing = detail::list_directory(host_dir, host_errno);
    if (!listing) return;
    std::set<std::string> listed;
    for (size_t i = 0; i < listing->size(); ++i) {
        detail::Entry entry;
        if (!listing->entry(i, entry)) fail("a listed entry has no status", host_dir);
        const std::string dos_path = dos_dir + "\\" + entry.dos_name;
        detail::Location where;
        if (detail::locate(dos_path.c_str(), where) != detail::Located::entry) fail("a listed name is not found", dos_path);
        if (where.entry.host_name != entry.host_name || where.host_path != detail::join(host_dir, entry.host_name)) {
            fail("a listed name resolves to another entry", dos_path);
        }
        listed.insert(entry.dos_name);
        if ((entry.attributes & detail::kDirectory) && depth < 3) {
            check_listing(dos_path, where.host_path, depth + 1);
        }
    }
    if (depth > 0) listed.insert({".", ".."});  // a subdirectory's own two entries
    std::set<std::string> found;
    dos::FindData dta;
    const std::string mask = dos_dir + "\\*.*";
    for (uint16_t e = dos::find_first(mask.c_str(), 0x16, dta); e == 0; e = dos::find_next(dta)) found.insert(dta.name);
    if (found != listed) fail("a search lists other names than the directory", mask);
}

// Pieces a DOS path is made of; names listed in the tree come from the listing.
std::string dos_path(FuzzInput& input, const std::vector<std::string>& names) {
    static const char* const kPrefixes[] = {"", "C:", "D:", "c:", "d:", "Z:", "C:\\", "\\", "D:\\", "1:", ":"};
    std::string path = kPrefixes[input.integer_in<size_t>(0, std::size(kPrefixes) - 1)];
    const int steps = input.integer_in(0, 8);
    for (int i = 0; i < steps; ++i) {
        if (i > 0) path += input.boolean() ? "\\" : "/";
        switch (input.integer_in(0, 5)) {
        case 0: path += ".."; break;
        case 1: path += "."; break;
        case 2: path += input.text(14); break;
        default:
            if (!names.empty()) path += names[input.integer_in<size_t>(0, names.size() - 1)];
            break;
        }
    }
    if (input.boolean()) path += "\\";
    return path;
}

void collect_names(const std::string& host_dir, std::vector<std::string>& names, int depth) {
    if (depth > 3) return;
    int host_errno = 0;
    const std::shared_ptr<const detail::Listing> listing = detail::list_directory(host_dir, host_errno);
    if (!listing) return;
    for (size_t i = 0; i < listing->size(); ++i) {
        names.emplace_back(listing->dos_name(i));
        if (listing->is_directory(i)) collect_names(detail::join(host_dir, std::string(listing->host_name(i))), names, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped = [] {
        if (!dos::configure_drives(("C=" + drives().c + ";D=" + drives().d).c_str()).ok()) std::abort();
        return true;
    }();
    (void)mapped;
    Fresh_Dos();
    FuzzInput input(data, size);
    build_tree(input);

    check_listing("C:", drives().c, 0);
    check_listing("D:", drives().d, 0);

    std::vector<std::string> names;
    collect_names(drives().c, names, 0);
    collect_names(drives().d, names, 0);
    while (input.remaining() > 0) check_path(dos_path(input, names));
    dos::reset();
    return 0;
}
