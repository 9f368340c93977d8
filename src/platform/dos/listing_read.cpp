// One reading of a host directory: names and the file-or-directory kind from
// the directory read itself, a status call only where the read cannot tell
// (links, and file systems that give no kind), then the sort, the DOS names
// and the index.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/fork_join.h"
#include "platform/dos/listing.h"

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

// The first eight bytes of a name as one number, so that most comparisons
// of the sort stop there.
uint64_t prefix_of(const char* name, size_t length) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < length ? static_cast<uint8_t>(name[i]) : 0);
    return key;
}

struct SortKey {
    uint64_t prefix;
    uint32_t read;  // index into the names as read
};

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
    std::vector<SortKey> order_;
};

int ListingReader::read_names() {
    const int dup = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return errno;
    DIR* dir = ::fdopendir(dup);
    if (!dir) {
        const int e = errno;
        ::close(dup);
        return e;
    }
    std::string& names = listing_->names_;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) break;
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        const size_t length = std::strlen(name);
        if (length > 255 || names.size() + length + 1 > UINT32_MAX) continue;  // no host name is longer
        read_.push_back({static_cast<uint32_t>(names.size()), static_cast<uint8_t>(length), kind_of_type(d->d_type)});
        names.append(name, length + 1);
    }
    const int read_error = errno;
    ::closedir(dir);
    return read_error;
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

// The sort key starts where the names begin to differ: numbered names
// ("some long name 00001.a26") share their first bytes, and a key of those
// would leave every comparison to the names themselves.
void ListingReader::sort_by_host_name() {
    size_t common = 0;
    const ReadName* first = nullptr;
    for (const ReadName& read : read_) {
        if (read.kind == Kind::unlisted) continue;
        if (!first) {
            first = &read;
            common = read.length;
            continue;
        }
        common = std::min<size_t>(common, read.length);
        size_t same = 0;
        while (same < common && name_at(read)[same] == name_at(*first)[same]) ++same;
        common = same;
    }
    order_.reserve(read_.size());
    for (uint32_t i = 0; i < read_.size(); ++i) {
        const ReadName& read = read_[i];
        if (read.kind != Kind::unlisted) order_.push_back({prefix_of(name_at(read) + common, read.length - common), i});
    }
    const size_t rest = common + 8;
    std::sort(order_.begin(), order_.end(), [this, rest](const SortKey& a, const SortKey& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        const ReadName& x = read_[a.read];
        const ReadName& y = read_[b.read];
        // Equal keys: a name that ends within the key is the shorter one.
        if (x.length <= rest || y.length <= rest) return x.length < y.length;
        return std::strcmp(name_at(x) + rest, name_at(y) + rest) < 0;  // bytes as unsigned, as std::string compares
    });
}

void ListingReader::keep_records() {
    std::vector<Listing::Record>& records = listing_->records_;
    records.reserve(order_.size());
    for (const SortKey& key : order_) {
        const ReadName& read = read_[key.read];
        Listing::Record record;
        record.host = read.offset;
        record.host_length = read.length;
        record.attributes = read.kind == Kind::directory ? kDirectory : kArchive;
        if (name_at(read)[0] == '.') record.attributes |= kHidden;
        if (read.was_link) listing_->listed_links_.push_back(static_cast<uint32_t>(records.size()));
        records.push_back(record);
    }
    std::vector<SortKey>().swap(order_);
    std::vector<ReadName>().swap(read_);
}

void ListingReader::give_dos_names() {
    std::vector<Listing::Record>& records = listing_->records_;
    const std::string& names = listing_->names_;
    // DOS names that differ from their host names, placed behind the host names once all are given.
    std::string differing;
    std::vector<uint32_t> differ;
    assign_dos_names(
        records.size(),
        [&](size_t i) { return std::string_view(names.data() + records[i].host, records[i].host_length); },
        [&](size_t i, std::string_view dos_name) {
            Listing::Record& record = records[i];
            record.dos_length = static_cast<uint8_t>(dos_name.size());
            if (dos_name == std::string_view(names.data() + record.host, record.host_length)) {
                record.dos = record.host;
            } else {
                record.dos = static_cast<uint32_t>(differing.size());
                differing.append(dos_name);
                differ.push_back(static_cast<uint32_t>(i));
            }
        },
        kept_names(listing_->host_dir_));
    const auto base = static_cast<uint32_t>(listing_->names_.size());
    listing_->names_ += differing;
    for (const uint32_t i : differ) records[i].dos += base;
}

std::shared_ptr<Listing> ListingReader::finish() {
    listing_->names_.shrink_to_fit();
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
