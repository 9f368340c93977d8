// A listing's answers: entries by index, by DOS name and by host name, and
// the status of an entry when it is first wanted whole.
#include "platform/dos/listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dos/fork_join.h"
#include "platform/fd.h"

namespace platform::dos::detail {

namespace {

// The process's user and groups. The groups are asked for again only when
// the user or group has changed: a process that drops its rights (a child
// of the test suite does) sets those too. Asked for on the DOS layer's own
// thread only.
struct ProcessIds {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    std::vector<gid_t> groups;
};

const ProcessIds& process_ids() {
    static ProcessIds ids;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != ids.uid || gid != ids.gid) {
        ids.uid = uid;
        ids.gid = gid;
        ids.groups.resize(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
        const int n = ::getgroups(static_cast<int>(ids.groups.size()), ids.groups.data());
        ids.groups.resize(static_cast<size_t>(std::max(0, n)));
    }
    return ids;
}

// The process's user and groups, as they decide which entries it may write.
struct WriteRights {
    const ProcessIds& ids = process_ids();
    uid_t uid = ids.uid;
    gid_t gid = ids.gid;
    const std::vector<gid_t>& groups = ids.groups;
    bool read_only_mount = false;

    explicit WriteRights(bool on_read_only_mount) : read_only_mount(on_read_only_mount) {}

    // Whether this process may not write the entry, as its mode bits say. The
    // superuser may write anything, but a file nobody may write is one its
    // owner made read-only, and DOS shows it so.
    bool read_only(const struct stat& st) const {
        if (read_only_mount) return true;
        if (uid == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        if (st.st_uid == uid) return (st.st_mode & S_IWUSR) == 0;
        if (st.st_gid == gid || std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) {
            return (st.st_mode & S_IWGRP) == 0;
        }
        return (st.st_mode & S_IWOTH) == 0;
    }
};

// Attributes and size of one host entry, links followed; false for what DOS
// never lists (devices, FIFOs, sockets, links that lead nowhere).
bool describe_at(int dir_fd, const char* name, const WriteRights& rights, Entry& entry) {
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, 0) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        entry.attributes = kDirectory;
        entry.size = 0;
    } else if (S_ISREG(st.st_mode)) {
        entry.attributes = kArchive;
        entry.size = static_cast<uint64_t>(st.st_size);
    } else {
        return false;
    }
    if (name[0] == '.') entry.attributes |= kHidden;
    if (rights.read_only(st)) entry.attributes |= kReadOnly;
    entry.modified = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000u +
                     static_cast<uint64_t>(st.st_mtim.tv_nsec);
    return true;
}

bool on_read_only_mount(int fd) {
    struct statvfs vfs {};
    return ::fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

uint64_t name_hash(std::string_view name) {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a over the upper-case bytes
    for (const char c : name) {
        h ^= upcase(static_cast<uint8_t>(c));
        h *= 1099511628211ULL;
    }
    return h;
}

// Where a name's probe starts in a table of `size` slots: the hash scaled
// to the size, which need not be a power of two.
size_t first_slot(std::string_view name, size_t size) {
    return static_cast<size_t>((static_cast<unsigned __int128>(name_hash(name)) * size) >> 64);
}

}  // namespace

using platform::Fd;

bool describe_entry(const std::string& host_dir, const std::string& name, Entry& entry) {
    const Fd fd(::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    if (!describe_at(fd.get(), name.c_str(), WriteRights(on_read_only_mount(fd.get())), entry)) return false;
    entry.host_name = name;
    return true;
}

bool Listing::entry(size_t i, Entry& out) const {
    auto [it, asked_now] = status_.try_emplace(static_cast<uint32_t>(i));
    Status& status = it->second;
    if (asked_now) {
        const WriteRights rights(read_only_mount_);
        const std::string name(host_name(i));
        Entry now;
        // Gone, or replaced by something of another kind behind a link, since the read.
        status.there = describe_at(AT_FDCWD, join(host_dir_, name).c_str(), rights, now) &&
                       (now.attributes & kDirectory) == (records_[i].attributes & kDirectory);
        status.attributes = static_cast<uint8_t>(records_[i].attributes | (now.attributes & kReadOnly));
        status.size = now.size;
        status.modified = now.modified;
    }
    if (!status.there) return false;
    out.host_name = host_name(i);
    out.dos_name = dos_name(i);
    out.attributes = status.attributes;
    out.size = status.size;
    out.modified = status.modified;
    return true;
}

void Listing::index_part(unsigned part, size_t names, std::vector<uint32_t>& later_same_names) {
    // A quarter of the slots stay empty: probes stay short, and the table
    // costs under six bytes a name.
    const size_t size = names + names / 3 + 16;
    std::vector<uint32_t>& slots = slots_[part];
    slots.assign(size, 0);
    for (uint32_t i = 0; i < records_.size(); ++i) {
        const std::string_view name = dos_name(i);
        if (dos_name_part(name, parts_) != part) continue;
        for (size_t s = first_slot(name, size);; s = s + 1 == size ? 0 : s + 1) {
            if (slots[s] == 0) {
                slots[s] = i + 1;
                break;
            }
            if (same_dos_name(dos_name(slots[s] - 1), name)) {
                later_same_names.push_back(i);
                break;
            }
        }
    }
}

// Each part's table is made on a thread of its own.
void Listing::index(const NamesInPart& names_in_part) {
    std::vector<std::vector<uint32_t>> later(parts_);
    fork_join(parts_, 2, [&](size_t begin, size_t end) {
        for (size_t part = begin; part < end; ++part) {
            index_part(static_cast<unsigned>(part), names_in_part[part], later[part]);
        }
    });
    later_same_names_.clear();
    for (const std::vector<uint32_t>& part : later) later_same_names_.insert(later_same_names_.end(), part.begin(), part.end());
}

size_t Listing::find(std::string_view wanted) const {
    const std::vector<uint32_t>& slots = slots_[dos_name_part(wanted, parts_)];
    if (slots.empty()) return npos;
    const size_t size = slots.size();
    for (size_t s = first_slot(wanted, size); slots[s] != 0; s = s + 1 == size ? 0 : s + 1) {
        const size_t first = slots[s] - 1;
        if (!same_dos_name(dos_name(first), wanted)) continue;
        if (dos_name(first) == wanted) return first;
        for (const uint32_t i : later_same_names_) {
            if (dos_name(i) == wanted) return i;
        }
        return first;
    }
    return npos;
}

size_t Listing::find_host_name(std::string_view wanted) const {
    size_t low = 0;
    size_t high = records_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (host_name(middle) < wanted) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < records_.size() && host_name(low) == wanted ? low : npos;
}

size_t Listing::slots_bytes() const {
    size_t bytes = 0;
    for (const std::vector<uint32_t>& slots : slots_) bytes += slots.capacity() * sizeof(uint32_t);
    return bytes;
}

size_t Listing::bytes() const {
    // A status kept in an unordered map costs about a node and a bucket.
    constexpr size_t kStatusBytes = sizeof(Status) + 4 * sizeof(void*);
    return sizeof *this + host_dir_.capacity() + names_.bytes() + aliases_.bytes() + records_.capacity() * sizeof(Record) +
           slots_bytes() + later_same_names_.capacity() * sizeof(uint32_t) +
           listed_links_.capacity() * sizeof(uint32_t) + unlisted_links_.size() * sizeof(std::string) +
           status_.size() * kStatusBytes;
}

}  // namespace platform::dos::detail
