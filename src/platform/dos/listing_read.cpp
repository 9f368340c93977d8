// One reading of a host directory: names and the file-or-directory kind from
// the directory read itself, a status call only where the read cannot tell
// (links, and file systems that give no kind), then the sort, the DOS names
// and the index.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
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

// One name as the read gives it.
struct ReadName {
    uint32_t offset = 0;  // into the listing's names, NUL-ended there
    uint8_t length = 0;
    Kind kind = Kind::unknown;
    bool was_link = false;
};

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
void settle_kind(int dir_fd, const char* name, ReadName& read) {
    struct stat st {};
    if (read.kind == Kind::unknown) {
        if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            read.kind = Kind::unlisted;
            return;
        }
        if (!S_ISLNK(st.st_mode)) {
            read.kind = kind_of_mode(st.st_mode);
            return;
        }
    }
    read.was_link = true;
    read.kind = ::fstatat(dir_fd, name, &st, 0) == 0 ? kind_of_mode(st.st_mode) : Kind::unlisted;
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

private:
    const char* name_at(const ReadName& read) const { return listing_->names_.data() + read.offset; }

    int fd_;
    std::shared_ptr<Listing> listing_;
    std::vector<ReadName> read_;
    std::vector<NameToSort> order_;
};

// The names of one part of a directory, as one thread reads them.
struct NamesRead {
    std::string names;
    std::vector<ReadName> read;
    int error = 0;
};

// Reads a directory from `from` on (its read position, a cookie of the file
// system) until the next entry would lie at `until` or beyond; from 0 to the
// end with the defaults. A descriptor of its own keeps the position its own.
void read_part(int dir_fd, long from, uint64_t until, NamesRead& out) {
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
        if (length > 255 || out.names.size() + length + 1 > UINT32_MAX) continue;  // no host name is longer
        out.read.push_back({static_cast<uint32_t>(out.names.size()), static_cast<uint8_t>(length), kind_of_type(d->d_type)});
        out.names.append(name, length + 1);
    }
    if (errno != 0 && out.error == 0) out.error = errno;
}

// Into how many parts a directory is read at once. An indexed ext4 directory
// gives its entries in the order of a hash of their names, and its read
// position is that hash: parts of the hash range read on threads of their
// own meet exactly. Elsewhere, and for a small directory, one part.
size_t parts_for(int dir_fd) {
    constexpr long kExt4 = 0xEF53;
    constexpr off_t kPartsFrom = 256 * 1024;  // directory bytes, about 8,000 names
    constexpr size_t kMostParts = 4;
    struct statfs fs {};
    struct stat st {};
    int flags = 0;
    if (::fstatfs(dir_fd, &fs) != 0 || fs.f_type != kExt4 || ::fstat(dir_fd, &st) != 0 || st.st_size < kPartsFrom ||
        ::ioctl(dir_fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & FS_INDEX_FL) == 0) {
        return 1;
    }
    return std::min<size_t>(kMostParts, usable_processors());
}

int ListingReader::read_names() {
    const size_t count = parts_for(fd_);
    std::vector<NamesRead> parts(count);
    // 63-bit positions: the hash's upper 31 bits, then 32 more.
    const uint64_t span = (uint64_t{1} << 63) / count;
    fork_join(count, 2, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            read_part(fd_, static_cast<long>(span * k), k + 1 == count ? UINT64_MAX : span * (k + 1), parts[k]);
        }
    });
    size_t bytes = 0;
    size_t names = 0;
    for (const NamesRead& part : parts) {
        if (part.error != 0) return part.error;
        bytes += part.names.size();
        names += part.read.size();
    }
    listing_->names_.reserve(bytes);
    read_.reserve(names);
    for (NamesRead& part : parts) {
        const auto base = static_cast<uint32_t>(listing_->names_.size());
        listing_->names_ += part.names;
        for (ReadName& read : part.read) {
            read.offset += base;
            read_.push_back(read);
        }
        std::string().swap(part.names);
    }
    return 0;
}

void ListingReader::settle_kinds() {
    std::vector<uint32_t> unsettled;
    for (uint32_t i = 0; i < read_.size(); ++i) {
        if (read_[i].kind == Kind::link || read_[i].kind == Kind::unknown) unsettled.push_back(i);
    }
    fork_join(unsettled.size(), kParallelStatusFrom, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            ReadName& read = read_[unsettled[k]];
            settle_kind(fd_, name_at(read), read);
        }
    });
    for (const uint32_t i : unsettled) {
        if (read_[i].was_link && read_[i].kind == Kind::unlisted) listing_->unlisted_links_.emplace_back(name_at(read_[i]));
    }
}

void ListingReader::sort_by_host_name() {
    order_.reserve(read_.size());
    for (uint32_t i = 0; i < read_.size(); ++i) {
        const ReadName& read = read_[i];
        if (read.kind != Kind::unlisted) order_.push_back({0, read.offset, i, read.length});
    }
    sort_names(listing_->names_.data(), order_);
    // A part read on its own may begin with the entry that ends the part before.
    const auto same_name = [this](const NameToSort& a, const NameToSort& b) {
        return a.length == b.length && std::memcmp(name_at(read_[a.record]), name_at(read_[b.record]), a.length) == 0;
    };
    order_.erase(std::unique(order_.begin(), order_.end(), same_name), order_.end());
}

// The records in host-name order, their names moved into that order too:
// the read gives them in the directory's own order (a hash order on ext4),
// and every later step walks them sorted.
void ListingReader::keep_records() {
    std::vector<Listing::Record>& records = listing_->records_;
    records.reserve(order_.size());
    std::string sorted;
    sorted.reserve(listing_->names_.size());
    // Sorted order jumps about the names as read: asked for well ahead, they
    // come from memory while the records before them are made.
    constexpr size_t kAhead = 16;
    for (size_t k = 0; k < order_.size(); ++k) {
        if (k + kAhead < order_.size()) {
            __builtin_prefetch(listing_->names_.data() + order_[k + kAhead].offset);
            __builtin_prefetch(&read_[order_[k + kAhead].record]);
        }
        const ReadName& read = read_[order_[k].record];
        Listing::Record record;
        record.host = static_cast<uint32_t>(sorted.size());
        record.host_length = read.length;
        record.attributes = read.kind == Kind::directory ? kDirectory : kArchive;
        if (name_at(read)[0] == '.') record.attributes |= kHidden;
        if (read.was_link) listing_->listed_links_.push_back(static_cast<uint32_t>(records.size()));
        records.push_back(record);
        sorted.append(name_at(read), read.length + 1);
    }
    listing_->names_ = std::move(sorted);
    std::vector<NameToSort>().swap(order_);
    std::vector<ReadName>().swap(read_);
}

void ListingReader::give_dos_names() {
    std::vector<Listing::Record>& records = listing_->records_;
    const std::string& names = listing_->names_;
    std::string& aliases = listing_->aliases_;
    assign_dos_names(
        records.size(),
        [&](size_t i) { return std::string_view(names.data() + records[i].host, records[i].host_length); },
        [&](size_t i, std::string_view dos_name) {
            Listing::Record& record = records[i];
            record.dos_length = static_cast<uint8_t>(dos_name.size());
            record.alias = dos_name != std::string_view(names.data() + record.host, record.host_length);
            if (record.alias) {
                record.dos = static_cast<uint32_t>(aliases.size());
                aliases.append(dos_name);
            } else {
                record.dos = record.host;
            }
        },
        kept_names(listing_->host_dir_));
}

std::shared_ptr<Listing> ListingReader::finish() {
    listing_->names_.shrink_to_fit();
    listing_->aliases_.shrink_to_fit();
    struct statvfs vfs {};
    listing_->read_only_mount_ = ::fstatvfs(fd_, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    listing_->index();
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
    return 0;
}

bool links_unchanged(int dir_fd, const Listing& listing) { return ListingReader::links_unchanged(dir_fd, listing); }

}  // namespace platform::dos::detail
