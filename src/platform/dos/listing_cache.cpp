// The listings kept between readings: a directory is read once per state, so
// that a selector that counts and then stores, path lookups and aliases all
// share one reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/listing.h"
#include "platform/fd.h"

namespace platform::dos::detail {

namespace {

// A directory whose times are this close to its reading may change again
// within the same tick of the file system's clock, unseen: it is read again
// next time rather than trusted.
constexpr auto kRacyWindow = std::chrono::seconds(2);
// Sizes and attributes change without the directory changing; asked for
// longer ago than this, they are asked for again.
constexpr auto kStatusAge = std::chrono::seconds(1);
// What the kept listings may hold between them, counted by entries: a user's
// collection of half a million images comes back at once, as a small folder
// does. A share of the machine's memory bounds it too, for the machine whose
// memory is small beside such a collection; the one read last is kept
// whatever it holds.
constexpr size_t kKeptEntries = 1'000'000;
constexpr size_t kLeastKeptBytes = 16u << 20;
constexpr size_t kMemoryShare = 16;  // a sixteenth of the machine's memory
constexpr size_t kKeptListings = 8;

size_t kept_bytes_limit() {
    static const size_t limit = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long page_size = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || page_size <= 0) return kLeastKeptBytes;
        return std::max(kLeastKeptBytes, static_cast<size_t>(pages) / kMemoryShare * static_cast<size_t>(page_size));
    }();
    return limit;
}

bool close_to(const timespec& t, const timespec& now) {
    const long long apart =
        (static_cast<long long>(now.tv_sec) - t.tv_sec) * 1'000'000'000LL + (now.tv_nsec - t.tv_nsec);
    return apart < std::chrono::duration_cast<std::chrono::nanoseconds>(kRacyWindow).count();
}

}  // namespace

bool ListingCache::DirectoryState::operator==(const DirectoryState& o) const {
    return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
}

// A trusted listing of an unchanged directory serves as it is; after a
// second its links are looked at again (a link that now leads elsewhere
// changes what is listed) and its sizes and attributes are asked for anew.
bool ListingCache::still_good(int fd, CachedListing& cached, const DirectoryState& state) {
    if (!cached.trusted || !(cached.state == state)) return false;
    const Clock::time_point now = Clock::now();
    if (now - cached.round_started < kStatusAge) return true;
    if (!links_unchanged(fd, *cached.listing)) return false;
    cached.listing->forget_status();
    cached.round_started = now;
    return true;
}

std::shared_ptr<const Listing> ListingCache::list(const std::string& host_dir, int& host_errno) {
    host_errno = 0;
    const Fd fd(::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        host_errno = errno;
        return nullptr;
    }
    const DirectoryState state{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);

    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const CachedListing& k) { return k.host_dir == host_dir; });
    if (it != kept_.end()) {
        kept_.splice(kept_.begin(), kept_, it);  // most recently used first
        if (still_good(fd.get(), kept_.front(), state)) return kept_.front().listing;
        // The names given so far stay with their files; the old reading goes
        // before the new one is made, so that the two are never held at once.
        keep_names_of(kept_.front());
        kept_.pop_front();
    }
    std::shared_ptr<Listing> listing;
    if (const int e = read_listing(fd.get(), host_dir, listing)) {
        host_errno = e;
        return nullptr;
    }
    CachedListing& cached = kept_.emplace_front();
    cached.host_dir = host_dir;
    cached.state = state;
    cached.trusted = !close_to(st.st_mtim, wall) && !close_to(st.st_ctim, wall);
    cached.round_started = Clock::now();
    cached.listing = std::move(listing);
    trim();
    return cached.listing;
}

void ListingCache::trim() {
    size_t bytes = 0;
    size_t entries = 0;
    size_t count = 0;
    for (auto it = kept_.begin(); it != kept_.end();) {
        const size_t held = it->listing->bytes();
        const size_t listed = it->listing->size();
        if (count > 0 &&
            (count == kKeptListings || entries + listed > kKeptEntries || bytes + held > kept_bytes_limit())) {
            keep_names_of(*it);
            it = kept_.erase(it);
        } else {
            bytes += held;
            entries += listed;
            ++count;
            ++it;
        }
    }
}

void ListingCache::keep_names_of(const CachedListing& cached) {
    const Listing& listing = *cached.listing;
    keep_names(
        cached.host_dir, listing.size(), [&](size_t i) { return listing.host_name(i); },
        [&](size_t i) { return listing.dos_name(i); });
}

bool ListingCache::given_to_another(const std::string& host_dir, std::string_view dos_name,
                                    std::string_view host_name) const {
    if (const KeptNames* kept = kept_names(host_dir); kept && kept->taken_from(dos_name, host_name)) return true;
    for (const CachedListing& cached : kept_) {
        if (cached.host_dir != host_dir) continue;
        const size_t i = cached.listing->find(dos_name);
        return i != Listing::npos && cached.listing->host_name(i) != host_name;
    }
    return false;
}

bool given_to_another(const std::string& host_dir, std::string_view dos_name, std::string_view host_name) {
    return listings().given_to_another(host_dir, dos_name, host_name);
}

std::shared_ptr<const Listing> list_directory(const std::string& host_dir, int& host_errno) {
    return listings().list(host_dir, host_errno);
}

}  // namespace platform::dos::detail
