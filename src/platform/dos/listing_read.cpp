// One reading of a host directory: names and the file-or-directory kind from
// the directory read itself, a status call only where the read cannot tell
// (links, and file systems that give no kind), then the sort, the DOS names
// and the index.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/fork_join.h"
#include "platform/dos/listing.h"
#include "platform/dos/name_sort.h"
#include "platform/fd.h"

namespace platform::dos::detail {

namespace {

// Status calls are spread over threads from this many on.
constexpr size_t kParallelStatusFrom = 1024;

enum class Kind : uint8_t { file, directory, unknown, link, unlisted };

// What the read tells of a name, in the byte that travels with it through
// the sort: its kind, whether it was a link, whether it is hidden.
constexpr uint8_t kKindBits = 0x07;
constexpr uint8_t kWasLink = 0x08;
constexpr uint8_t kDotName = 0x10;

Kind kind_of(const NameToSort& item) { return static_cast<Kind>(item.tag & kKindBits); }
void set_kind(NameToSort& item, Kind kind) {
    item.tag = static_cast<uint8_t>((item.tag & ~kKindBits) | static_cast<uint8_t>(kind));
}

Kind kind_of_type(unsigned char type) {
    switch (type) {
        case DT_REG: return Kind::file;
        case DT_DIR: return Kind::directory;
        case DT_LNK: return Kind::link;
        case DT_UNKNOWN: return Kind::unknown;
        default: return Kind::unlisted;  // devices, FIFOs, sockets
    }
}

Kind kind_of_mode(mode_t mode) {
    if (S_ISDIR(mode)) return Kind::directory;
    if (S_ISREG(mode)) return Kind::file;
    return Kind::unlisted;
}

// What a link, or an entry the read gave no kind for, is: a link counts as
// what it leads to, one that leads nowhere as nothing.
void settle_kind(int dir_fd, const char* name, NameToSort& item) {
    struct stat st {};
    if (kind_of(item) == Kind::unknown) {
        if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            set_kind(item, Kind::unlisted);
            return;
        }
        if (!S_ISLNK(st.st_mode)) {
            set_kind(item, kind_of_mode(st.st_mode));
            return;
        }
    }
    item.tag |= kWasLink;
    set_kind(item, ::fstatat(dir_fd, name, &st, 0) == 0 ? kind_of_mode(st.st_mode) : Kind::unlisted);
}

}  // namespace

class ListingReader {
public:
    ListingReader(int dir_fd, const std::string& host_dir) : fd_(dir_fd), listing_(std::make_shared<Listing>()) {
        listing_->host_dir_ = host_dir;
    }

    int read_names();
    void settle_kinds();
    void sort_by_host_name();
    void keep_records();
    void give_dos_names();
    std::shared_ptr<Listing> finish();

    static bool links_unchanged(int dir_fd, const Listing& listing);
    // Whether a step ran on threads of its own, whose arenas hold what they freed.
    bool threaded() const { return threaded_; }

private:
    const char* name_at(const NameToSort& item) const { return listing_->names_.at(item.offset); }

    int fd_;
    std::shared_ptr<Listing> listing_;
    // The names as read, then sorted: the only array of them besides the records.
    std::vector<NameToSort> items_;
    Listing::NamesInPart names_in_part_{};
    bool threaded_ = false;
};

namespace {

// The names of one part of a directory, as one thread reads them into its
// own block of the listing's names.
struct NamesRead {
    std::vector<NameToSort> items;
    int error = 0;
};

// Reads a directory from `from` on (its read position, a cookie of the file
// system) until the next entry would lie at `until` or beyond; from 0 to the
// end with the defaults. A descriptor of its own keeps the position its own.
void read_part(int dir_fd, long from, uint64_t until, unsigned block, std::string& names, NamesRead& out) {
    Fd fd(::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        out.error = errno;
        return;
    }
    const DirStream stream(std::move(fd));
    if (!stream.valid()) {
        out.error = stream.error();
        return;
    }
    DIR* dir = stream.get();
    if (from != 0) ::seekdir(dir, from);
    bool first = true;
    uint64_t next_at = 0;  // where the entry about to be read lies: the last one's d_off
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) break;
        if (!first && next_at >= until) break;
        first = false;
        next_at = static_cast<uint64_t>(d->d_off);
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        const size_t length = std::strlen(name);
        if (length > 255 || names.size() + length + 1 > NameBlocks::kBlockBytes) continue;  // no host name is longer
        NameToSort item;
        item.offset = NameBlocks::offset(block, names.size());
        item.length = static_cast<uint8_t>(length);
        item.tag = static_cast<uint8_t>(static_cast<uint8_t>(kind_of_type(d->d_type)) | (name[0] == '.' ? kDotName : 0));
        out.items.push_back(item);
        names.append(name, length + 1);
    }
    if (errno != 0 && out.error == 0) out.error = errno;
}

// Into how many parts a directory is read at once. An indexed ext4 directory
// gives its entries in the order of a hash of their names, and its read
// position is that hash: parts of the hash range read on threads of their
// own meet exactly. Elsewhere, and for a small directory, one part.
size_t parts_for(int dir_fd, const struct stat& st) {
    constexpr long kExt4 = 0xEF53;
    constexpr off_t kPartsFrom = 256 * 1024;  // directory bytes, about 8,000 names
    struct statfs fs {};
    int flags = 0;
    if (::fstatfs(dir_fd, &fs) != 0 || fs.f_type != kExt4 || st.st_size < kPartsFrom ||
        ::ioctl(dir_fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & FS_INDEX_FL) == 0) {
        return 1;
    }
    return std::min<size_t>(NameBlocks::kMostBlocks, usable_processors());
}

// What a part's block and items are grown to before the read: a block grown
// by doubling holds its old bytes and its new ones at once, the peak of a big
// folder's memory. A directory's bytes bound what its names hold (on ext4
// about half of them are names, a fifth of an entry its header); what is
// reserved and never written stays address space, not memory.
void reserve_for(const struct stat& st, size_t parts, std::string& names, NamesRead& part) {
    constexpr size_t kMostReserved = 64u << 20;
    constexpr size_t kEntryBytes = 20;  // what an 8.3 name takes of a directory, at the least
    const size_t share = std::min(kMostReserved, static_cast<size_t>(std::max<off_t>(st.st_size, 0)) / parts);
    names.reserve(share * 3 / 4);
    part.items.reserve(share / kEntryBytes);
}

}  // namespace

int ListingReader::read_names() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    const size_t count = parts_for(fd_, st);
    std::vector<NamesRead> parts(count);
    // 63-bit positions: the hash's upper 31 bits, then 32 more.
    const uint64_t span = (uint64_t{1} << 63) / count;
    const size_t threads = fork_join(count, 2, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            std::string& names = listing_->names_.block(static_cast<unsigned>(k));
            reserve_for(st, count, names, parts[k]);
            read_part(fd_, static_cast<long>(span * k), k + 1 == count ? UINT64_MAX : span * (k + 1),
                      static_cast<unsigned>(k), names, parts[k]);
        }
    });
    threaded_ |= threads > 1;
    size_t names = 0;
    for (const NamesRead& part : parts) {
        if (part.error != 0) return part.error;
        names += part.items.size();
    }
    if (count == 1) {
        items_ = std::move(parts[0].items);
        return 0;
    }
    items_.reserve(names);
    for (NamesRead& part : parts) {
        items_.insert(items_.end(), part.items.begin(), part.items.end());
        std::vector<NameToSort>().swap(part.items);
    }
    return 0;
}

void ListingReader::settle_kinds() {
    std::vector<uint32_t> unsettled;
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const Kind kind = kind_of(items_[i]);
        if (kind == Kind::link || kind == Kind::unknown) unsettled.push_back(i);
    }
    const size_t threads = fork_join(unsettled.size(), kParallelStatusFrom, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            NameToSort& item = items_[unsettled[k]];
            settle_kind(fd_, name_at(item), item);
        }
    });
    threaded_ |= threads > 1;
    for (const uint32_t i : unsettled) {
        if ((items_[i].tag & kWasLink) && kind_of(items_[i]) == Kind::unlisted) {
            listing_->unlisted_links_.emplace_back(name_at(items_[i]));
        }
    }
}

void ListingReader::sort_by_host_name() {
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [](const NameToSort& item) { return kind_of(item) == Kind::unlisted; }),
                 items_.end());
    sort_names(listing_->names_, items_);
    // A part read on its own may begin with the entry that ends the part before.
    const auto same_name = [this](const NameToSort& a, const NameToSort& b) {
        return a.length == b.length && std::memcmp(name_at(a), name_at(b), a.length) == 0;
    };
    items_.erase(std::unique(items_.begin(), items_.end(), same_name), items_.end());
}

// The records in host-name order; their names stay where they were read.
void ListingReader::keep_records() {
    std::vector<Listing::Record>& records = listing_->records_;
    records.reserve(items_.size());
    for (const NameToSort& item : items_) {
        Listing::Record record;
        record.host = item.offset;
        record.host_length = item.length;
        record.attributes = kind_of(item) == Kind::directory ? kDirectory : kArchive;
        if (item.tag & kDotName) record.attributes |= kHidden;
        if (item.tag & kWasLink) listing_->listed_links_.push_back(static_cast<uint32_t>(records.size()));
        records.push_back(record);
    }
    std::vector<NameToSort>().swap(items_);
}

void ListingReader::give_dos_names() {
    std::vector<Listing::Record>& records = listing_->records_;
    const NameBlocks& names = listing_->names_;
    const unsigned parts = alias_parts(records.size());
    listing_->parts_ = parts;
    threaded_ |= parts > 1;  // each part's names, and then its table, on a thread of its own
    // Room for every alias of a part at once: grown by doubling, a block
    // would hold its old bytes and its new ones together.
    for (unsigned p = 0; p < parts; ++p) {
        listing_->aliases_.block(p).reserve(records.size() / parts * 5 / 4 * (kBaseLength + 1 + kExtensionLength));
    }
    // Sorted order jumps about the names as read: asked for well ahead, they
    // come from memory while the names before them are given.
    constexpr size_t kAhead = 16;
    // The names each part's table takes, counted as they are given: each
    // thread a row of its own, on a cache line of its own.
    struct alignas(64) Counted {
        Listing::NamesInPart in_part{};
    };
    std::array<Counted, NameBlocks::kMostBlocks> counted{};
    assign_dos_names(
        records.size(),
        [&](size_t i) {
            if (i + kAhead < records.size()) __builtin_prefetch(names.at(records[i + kAhead].host));
            return std::string_view(names.at(records[i].host), records[i].host_length);
        },
        [&](unsigned part, size_t i, std::string_view dos_name) {
            ++counted[part].in_part[dos_name_part(dos_name, parts)];
            Listing::Record& record = records[i];
            record.dos_length = static_cast<uint8_t>(dos_name.size());
            record.alias = dos_name != std::string_view(names.at(record.host), record.host_length);
            if (record.alias) {
                std::string& aliases = listing_->aliases_.block(part);
                record.dos = NameBlocks::offset(part, aliases.size());
                aliases.append(dos_name);
            } else {
                record.dos = record.host;
            }
        },
        kept_names(listing_->host_dir_), parts);
    for (const Counted& row : counted) {
        for (unsigned p = 0; p < parts; ++p) names_in_part_[p] += row.in_part[p];
    }
}

std::shared_ptr<Listing> ListingReader::finish() {
    struct statvfs vfs {};
    listing_->read_only_mount_ = ::fstatvfs(fd_, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    listing_->index(names_in_part_);
    return std::move(listing_);
}

bool ListingReader::links_unchanged(int dir_fd, const Listing& listing) {
    const std::vector<uint32_t>& links = listing.listed_links_;
    std::vector<char> same(links.size() + listing.unlisted_links_.size(), 1);
    fork_join(same.size(), kParallelStatusFrom, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            struct stat st {};
            if (k < links.size()) {
                const std::string name(listing.host_name(links[k]));
                same[k] = ::fstatat(dir_fd, name.c_str(), &st, 0) == 0 &&
                          kind_of_mode(st.st_mode) == (listing.is_directory(links[k]) ? Kind::directory : Kind::file);
            } else {
                same[k] = ::fstatat(dir_fd, listing.unlisted_links_[k - links.size()].c_str(), &st, 0) != 0 ||
                          kind_of_mode(st.st_mode) == Kind::unlisted;
            }
        }
    });
    return std::find(same.begin(), same.end(), 0) == same.end();
}

int read_listing(int dir_fd, const std::string& host_dir, std::shared_ptr<Listing>& out) {
    ListingReader reader(dir_fd, host_dir);
    if (const int e = reader.read_names()) return e;
    reader.settle_kinds();
    reader.sort_by_host_name();
    reader.keep_records();
    reader.give_dos_names();
    out = reader.finish();
    // What the read's threads held in their own arenas goes back to the
    // system rather than stay the process's. A reading on the caller's
    // thread alone (every folder of a few thousand names) leaves nothing
    // there: the main arena gives back its top by the allocator's policy
    // (set_allocator_policy), and a trim of every arena would cost each
    // small folder's reading more than the reading itself.
    if (reader.threaded()) ::malloc_trim(0);
    return 0;
}

bool links_unchanged(int dir_fd, const Listing& listing) { return ListingReader::links_unchanged(dir_fd, listing); }

unsigned read_parts(int dir_fd) {
    struct stat st {};
    return ::fstat(dir_fd, &st) == 0 ? static_cast<unsigned>(parts_for(dir_fd, st)) : 1;
}

}  // namespace platform::dos::detail
