// Host directories as DOS lists them, private to the DOS layer: what one
// reading of a directory holds, and the cache that keeps readings.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/internal.h"
#include "platform/dos/name_sort.h"

namespace platform::dos::detail {

// The regular files and directories of a host directory, sorted by host name,
// with their DOS names, and an index by DOS name without case. Names and
// kinds come from the directory read itself; what only a status call tells
// (size, read-only) is asked for when an entry is first wanted whole, and
// kept until the cache starts a new round. What a listing lists never
// changes once it is handed out.
class Listing {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    size_t size() const { return records_.size(); }
    std::string_view host_name(size_t i) const { return {names_.at(records_[i].host), records_[i].host_length}; }
    std::string_view dos_name(size_t i) const {
        const Record& r = records_[i];
        return {(r.alias ? aliases_ : names_).at(r.dos), r.dos_length};
    }
    bool is_directory(size_t i) const { return (records_[i].attributes & kDirectory) != 0; }
    // Directory, archive and hidden: the attributes that need no status call.
    uint8_t attributes_without_status(size_t i) const { return records_[i].attributes; }
    // The entry whole, its status asked for once per round; false when it
    // has gone or turned into something else since the directory was read.
    bool entry(size_t i, Entry& out) const;

    // The entry of exactly this DOS name, else the first one of it without case.
    size_t find(std::string_view dos_name) const;
    size_t find_host_name(std::string_view host_name) const;

    // Bytes held, by which the cache counts what it keeps.
    size_t bytes() const;
    // Sizes and attributes are asked for again from now on.
    void forget_status() const { status_.clear(); }

private:
    friend class ListingReader;
    struct Record {
        uint32_t host = 0;  // offsets into names_ (or aliases_), as NameBlocks gives them
        uint32_t dos = 0;
        uint8_t host_length = 0;
        uint8_t dos_length = 0;
        uint8_t attributes = 0;
        bool alias = false;  // the DOS name is in aliases_, not the host name itself
    };
    struct Status {
        uint64_t size = 0;
        uint64_t modified = 0;
        uint8_t attributes = 0;
        bool there = false;
    };
    // How many DOS names each part's table takes, counted as they are given.
    using NamesInPart = std::array<size_t, NameBlocks::kMostBlocks>;
    void index(const NamesInPart& names_in_part);
    void index_part(unsigned part, size_t names, std::vector<uint32_t>& later_same_names);
    size_t slots_bytes() const;

    std::string host_dir_;
    bool read_only_mount_ = false;
    NameBlocks names_;    // host names as read, each NUL-ended, in the directory's own order
    NameBlocks aliases_;  // the DOS names that differ from their host names
    std::vector<Record> records_;
    // Open addressing over the upper-case DOS names, one table for each part
    // of them (dos_name_part): record index + 1, 0 empty.
    unsigned parts_ = 1;
    std::vector<uint32_t> slots_[NameBlocks::kMostBlocks];
    // Records whose upper-case name an earlier record has ("game.bin" after "GAME.BIN").
    std::vector<uint32_t> later_same_names_;
    // Names read but not listed whose status may change what is listed
    // (links that lead nowhere, entries of no known type), and listed links.
    std::vector<std::string> unlisted_links_;
    std::vector<uint32_t> listed_links_;
    // Status of the entries asked for in this round.
    mutable std::unordered_map<uint32_t, Status> status_;

    friend class ListingCache;
};

// Reads host directories into listings; one reading per directory state.
class ListingCache {
public:
    // The listing of a host directory. Read once per state of the directory
    // (its device, inode, modification and change times) and kept; sizes and
    // attributes are asked for again when the last round is older than a
    // second. Null, with the errno, when the directory cannot be read.
    std::shared_ptr<const Listing> list(const std::string& host_dir, int& host_errno);
    // Whether the DOS name is given to another host name, by a kept listing or a kept name.
    bool given_to_another(const std::string& host_dir, std::string_view dos_name, std::string_view host_name) const;

private:
    using Clock = std::chrono::steady_clock;
    struct DirectoryState {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const DirectoryState& o) const;
    };
    struct CachedListing {
        std::string host_dir;
        DirectoryState state;
        bool trusted = false;  // read well after its last change
        Clock::time_point round_started;
        std::shared_ptr<Listing> listing;
    };
    bool still_good(int fd, CachedListing& cached, const DirectoryState& state);
    void trim();
    static void keep_names_of(const CachedListing& cached);

    std::list<CachedListing> kept_;  // most recently used first
};

// The cache of the drive map (drives.cpp).
ListingCache& listings();

// Reads one directory whole (listing_read.cpp); 0 or the errno.
int read_listing(int dir_fd, const std::string& host_dir, std::shared_ptr<Listing>& out);
// Into how many parts of its hash range read_listing reads the directory,
// each on a thread of its own; 1 when it reads it in one.
unsigned read_parts(int dir_fd);
// Whether the links of a listing still lead where they led when it was read.
bool links_unchanged(int dir_fd, const Listing& listing);

}  // namespace platform::dos::detail
