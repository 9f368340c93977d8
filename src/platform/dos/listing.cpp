// Host directories as DOS lists them, read once per state of the directory:
// a selector that counts and then stores, path lookups and aliases all share
// one read, so that a directory of 100,000 names opens in a blink.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "platform/dos/internal.h"

namespace platform::dos::detail {

namespace {

using Clock = std::chrono::steady_clock;

// A directory whose times are this close to its reading may change again
// within the same tick of the file system's clock, unseen: it is read again
// next time rather than trusted.
constexpr auto kRacyWindow = std::chrono::seconds(2);
// Sizes and attributes change without the directory changing; older than
// this, they are looked at again.
constexpr auto kStatusAge = std::chrono::seconds(1);
// Listings kept, and the entries they may hold between them.
constexpr size_t kKeptListings = 4;
constexpr size_t kKeptEntries = 250'000;
// Status calls are spread over threads from this many entries on.
constexpr size_t kParallelFrom = 4096;
constexpr unsigned kMostThreads = 8;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Who looks at the entries, taken once per reading of a directory: the
// process's user and groups, and whether the directory's file system is
// mounted read-only.
struct Viewer {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    bool read_only_mount = false;

    explicit Viewer(int dir_fd) : uid(::geteuid()), gid(::getegid()) {
        groups.resize(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
        const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
        groups.resize(static_cast<size_t>(std::max(0, n)));
        struct statvfs vfs {};
        read_only_mount = ::fstatvfs(dir_fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    }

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

// Attributes and size of one host entry; false for what DOS never lists
// (devices, FIFOs, sockets, dangling links).
bool describe_at(int dir_fd, const char* name, const Viewer& viewer, Entry& entry) {
    struct stat st {};
    // Follows links: a link counts as what it points to, a dangling one not at all.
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
    if (viewer.read_only(st)) entry.attributes |= kReadOnly;
    return true;
}

// Runs work(i) for every i below n, over several threads when n is large.
void for_each_index(size_t n, const std::function<void(size_t)>& work) {
    const unsigned threads =
        n < kParallelFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    if (threads == 1) {
        for (size_t i = 0; i < n; ++i) work(i);
        return;
    }
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (size_t i = t; i < n; i += threads) work(i);
        });
    }
    for (size_t i = 0; i < n; i += threads) work(i);
    for (std::thread& th : pool) th.join();
}

struct State {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const State& o) const {
        return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct Kept {
    std::string host_dir;
    State state;
    bool trusted = false;  // read well after its last change
    Clock::time_point status_taken;
    std::vector<std::string> unlisted;  // names read but not listed (links that lead nowhere, devices)
    std::shared_ptr<Listing> listing;
};

std::list<Kept> g_kept;  // most recently used first

bool close_to(const timespec& t, const timespec& now) {
    const long long apart = (static_cast<long long>(now.tv_sec) - t.tv_sec) * 1'000'000'000LL + (now.tv_nsec - t.tv_nsec);
    return apart < std::chrono::duration_cast<std::chrono::nanoseconds>(kRacyWindow).count();
}

// Names as the directory read gives them, in chunks that status calls on
// other threads take while the read goes on.
struct Chunk {
    std::vector<std::string> names;
    std::vector<unsigned char> types;
    std::vector<Entry> status;
    std::vector<char> listed;
};
constexpr size_t kChunkNames = 2048;

bool typed(unsigned char type) { return type == DT_REG || type == DT_DIR; }

// The status of the files and directories of a chunk; one gone or changed
// since the read is not listed after all.
void take_status(int fd, const Viewer& viewer, Chunk& c) {
    for (size_t i = 0; i < c.names.size(); ++i) {
        if (!typed(c.types[i])) continue;
        if (!describe_at(fd, c.names[i].c_str(), viewer, c.status[i]) ||
            ((c.status[i].attributes & kDirectory) != 0) != (c.types[i] == DT_DIR)) {
            c.listed[i] = 0;
        }
    }
}

// Threads that take the status of each chunk handed to them.
class StatusCalls {
public:
    StatusCalls(int fd, const Viewer& viewer) : fd_(fd), viewer_(viewer) {}
    ~StatusCalls() { finish(); }

    // The chunk stays where it is until finish(): a deque never moves its elements.
    // A chunk whose status is taken already needs no threads to start.
    void hand_over(Chunk&& chunk, bool status_taken = false) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            chunks_.push_back(std::move(chunk));
            if (status_taken) ++next_;
        }
        if (threads_.empty() && !status_taken) {
            const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
            for (unsigned t = 0; t < n; ++t) threads_.emplace_back([this] { work(); });
        }
        ready_.notify_one();
    }
    std::deque<Chunk>& finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        return chunks_;
    }
    const std::deque<Chunk>& chunks() const { return chunks_; }  // names only, while threads run

private:
    void work() {
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return done_ || next_ < chunks_.size(); });
                if (next_ == chunks_.size()) return;
                chunk = &chunks_[next_++];
            }
            take_status(fd_, viewer_, *chunk);
        }
    }

    int fd_;
    const Viewer& viewer_;
    std::deque<Chunk> chunks_;
    size_t next_ = 0;
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::thread> threads_;
};

// Reads the directory whole: names, status, DOS names, index. The directory
// read tells files and directories apart, so their status calls run on other
// threads while the read goes on and the names are sorted and given, which
// needs nothing else.
int read_listing(int fd, const std::string& host_dir, Kept& kept) {
    const int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return errno;
    DIR* dir = ::fdopendir(dup);
    if (!dir) {
        const int e = errno;
        ::close(dup);
        return e;
    }
    const Viewer viewer(fd);
    StatusCalls calls(fd, viewer);
    Chunk current;
    bool small = true;  // one chunk: no threads
    const auto add_to_chunk = [&](std::string_view name, unsigned char type) {
        current.names.emplace_back(name);
        current.types.push_back(type);
        current.status.emplace_back();
        current.listed.push_back(1);
        // Links and entries of no known type: their status says whether they are listed at all.
        if (!typed(type)) current.listed.back() = describe_at(fd, current.names.back().c_str(), viewer, current.status.back()) ? 1 : 0;
        if (current.names.size() == kChunkNames) {
            small = false;
            calls.hand_over(std::move(current));
            current = Chunk{};
        }
    };
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        add_to_chunk(name, d->d_type);
    }
    ::closedir(dir);
    if (small) take_status(fd, viewer, current);
    calls.hand_over(std::move(current), small);

    // The names, sorted, while the status calls may still run: an entry is
    // (chunk, place) packed into one number.
    const std::deque<Chunk>& chunks = calls.chunks();
    const auto name_of = [&](uint32_t at) -> const std::string& { return chunks[at / kChunkNames].names[at % kChunkNames]; };
    std::vector<uint32_t> order;
    for (size_t c = 0; c < chunks.size(); ++c) {
        for (size_t i = 0; i < chunks[c].names.size(); ++i) {
            // Untyped entries were decided on this thread; typed ones count as listed for now.
            if (typed(chunks[c].types[i]) || chunks[c].listed[i]) order.push_back(static_cast<uint32_t>(c * kChunkNames + i));
        }
    }
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return name_of(a) < name_of(b); });
    auto listing = std::make_shared<Listing>();
    std::vector<Entry>& entries = listing->entries;
    entries.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) entries[k].host_name = name_of(order[k]);
    const KeptNames* kept_before = kept_names(host_dir);
    assign_dos_names(entries, kept_before);
    calls.finish();

    kept.unlisted.clear();
    bool all_there = true;
    for (size_t k = 0; k < order.size(); ++k) {
        const Chunk& c = chunks[order[k] / kChunkNames];
        const size_t i = order[k] % kChunkNames;
        entries[k].attributes = c.status[i].attributes;
        entries[k].size = c.status[i].size;
        all_there = all_there && c.listed[i];
    }
    if (!all_there) {
        std::vector<Entry> still_there;
        for (size_t k = 0; k < order.size(); ++k) {
            if (chunks[order[k] / kChunkNames].listed[order[k] % kChunkNames]) still_there.push_back(std::move(entries[k]));
        }
        entries = std::move(still_there);
        assign_dos_names(entries, kept_before);
    }
    for (const Chunk& c : chunks) {
        for (size_t i = 0; i < c.names.size(); ++i) {
            if (!c.listed[i]) kept.unlisted.push_back(c.names[i]);
        }
    }
    listing->index();
    kept.host_dir = host_dir;
    kept.listing = std::move(listing);
    kept.status_taken = Clock::now();
    return 0;
}

// Looks at every entry's status again. False when what is listed would
// change (a link that now leads somewhere, or nowhere): the directory is then
// to be read again, since its aliases depend on what it lists.
bool refresh_status(int fd, Kept& kept) {
    const Viewer viewer(fd);
    std::vector<Entry>& entries = kept.listing->entries;
    std::vector<char> same(entries.size(), 1);
    for_each_index(entries.size(), [&](size_t i) {
        Entry now;
        if (!describe_at(fd, entries[i].host_name.c_str(), viewer, now) ||
            (now.attributes & kDirectory) != (entries[i].attributes & kDirectory)) {
            same[i] = 0;
            return;
        }
        entries[i].attributes = now.attributes;
        entries[i].size = now.size;
    });
    if (std::find(same.begin(), same.end(), 0) != same.end()) return false;
    for (const std::string& name : kept.unlisted) {
        Entry ignored;
        if (describe_at(fd, name.c_str(), viewer, ignored)) return false;
    }
    kept.status_taken = Clock::now();
    return true;
}

void trim_kept() {
    size_t entries = 0;
    size_t count = 0;
    for (auto it = g_kept.begin(); it != g_kept.end();) {
        entries += it->listing ? it->listing->entries.size() : 0;
        ++count;
        if (count > 1 && (count > kKeptListings || entries > kKeptEntries)) {
            if (it->listing) keep_names(it->host_dir, it->listing->entries);
            it = g_kept.erase(it);
        } else {
            ++it;
        }
    }
}

uint64_t name_hash(std::string_view name) {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a over the upper-case bytes
    for (const char c : name) {
        h ^= upcase(static_cast<uint8_t>(c));
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace

bool describe_entry(const std::string& host_dir, const std::string& name, Entry& entry) {
    const Fd fd(::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    if (!describe_at(fd.get(), name.c_str(), Viewer(fd.get()), entry)) return false;
    entry.host_name = name;
    return true;
}

void Listing::index() {
    size_t size = 16;
    while (size < entries.size() * 2) size *= 2;
    slots.assign(size, 0);
    later_same_names.clear();
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].dos_name;
        for (size_t s = name_hash(name) & (size - 1);; s = (s + 1) & (size - 1)) {
            if (slots[s] == 0) {
                slots[s] = i + 1;
                break;
            }
            if (same_without_case(entries[slots[s] - 1].dos_name, name)) {
                later_same_names.push_back(i);
                break;
            }
        }
    }
}

const Entry* Listing::find(std::string_view dos_name) const {
    if (slots.empty()) return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t s = name_hash(dos_name) & mask; slots[s] != 0; s = (s + 1) & mask) {
        const Entry& first = entries[slots[s] - 1];
        if (!same_without_case(first.dos_name, dos_name)) continue;
        if (first.dos_name == dos_name) return &first;
        for (const uint32_t i : later_same_names) {
            if (entries[i].dos_name == dos_name) return &entries[i];
        }
        return &first;
    }
    return nullptr;
}

const Entry* Listing::find_host_name(std::string_view host_name) const {
    const auto it = std::lower_bound(entries.begin(), entries.end(), host_name,
                                     [](const Entry& e, std::string_view name) { return e.host_name < name; });
    return it != entries.end() && it->host_name == host_name ? &*it : nullptr;
}

std::shared_ptr<const Listing> list_directory(const std::string& host_dir, int& host_errno) {
    host_errno = 0;
    const Fd fd(::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        host_errno = errno;
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        host_errno = errno;
        return nullptr;
    }
    const State state{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);

    auto it = std::find_if(g_kept.begin(), g_kept.end(), [&](const Kept& k) { return k.host_dir == host_dir; });
    if (it != g_kept.end()) {
        g_kept.splice(g_kept.begin(), g_kept, it);  // most recently used first
        Kept& kept = g_kept.front();
        if (kept.trusted && kept.state == state) {
            if (Clock::now() - kept.status_taken < kStatusAge) return kept.listing;
            // A listing a caller still holds keeps what it had.
            if (kept.listing.use_count() > 1) kept.listing = std::make_shared<Listing>(*kept.listing);
            if (refresh_status(fd.get(), kept)) return kept.listing;
        }
        // Read again: the names given so far stay with their files.
        if (kept.listing) keep_names(host_dir, kept.listing->entries);
    } else {
        g_kept.emplace_front();
    }
    Kept& kept = g_kept.front();
    if (const int e = read_listing(fd.get(), host_dir, kept)) {
        g_kept.pop_front();
        host_errno = e;
        return nullptr;
    }
    kept.state = state;
    kept.trusted = !close_to(st.st_mtim, wall) && !close_to(st.st_ctim, wall);
    std::shared_ptr<const Listing> result = kept.listing;
    trim_kept();
    return result;
}

bool given_to_another(const std::string& host_dir, std::string_view dos_name, std::string_view host_name) {
    if (const KeptNames* kept = kept_names(host_dir); kept && kept->taken_from(dos_name, host_name)) return true;
    for (const Kept& kept : g_kept) {
        if (kept.host_dir != host_dir || !kept.listing) continue;
        const Entry* entry = kept.listing->find(dos_name);
        return entry && entry->host_name != host_name;
    }
    return false;
}

void forget_listings() {
    for (const Kept& kept : g_kept) {
        if (kept.listing) keep_names(kept.host_dir, kept.listing->entries);
    }
    g_kept.clear();
}

}  // namespace platform::dos::detail
