// What a host program prints about itself, asked once and kept: the listing
// of the reference emulator's database of known images (stella
// -listrominfo), read from the user's cache for as long as the program's file
// stays the same, and asked of the program anew when it changes. A host
// program like the emulator, started as the DOS layer starts those.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::dos {

struct ListingRequest {
    std::string program;                 // a bare name goes along PATH
    std::vector<std::string> args;       // after its name
    std::vector<std::pair<std::string, std::string>> environment;  // added to ours
    std::string cache_dir;               // where it is kept; "" keeps nothing
    std::string kind;                    // the kept file's name starts with it: "stella-listrominfo"
    // Whether what the program printed is the listing, worth keeping.
    std::function<bool(std::string_view)> accept;
    // The program runs with a home of its own, made for the run and removed
    // after it (HOME and the XDG directories), so that what it writes of its
    // own settings lands nowhere in the user's.
    bool own_home = false;
    // From its start to its end, its listing printed; past it the program
    // and whatever it started are killed.
    std::chrono::milliseconds timeout{10000};
    std::size_t most = 16u << 20;        // bytes read of its output, at most
};

struct ProgramListing {
    std::string text;         // the listing; empty when there is none
    std::string why;          // why there is none: "stella was not found"; "" when there is one
    bool from_cache = false;  // read from the cache (a listing, or a failure remembered) rather than from a run
};

// The listing `request.program` prints, with its input and its errors on
// /dev/null, or why there is none. A listing it printed is kept in the cache
// directory under a name made of the program's identity (its file's path,
// device, inode, size and change time), and the kept files of the same kind
// for other identities are removed. So is the failure of a run (its status,
// no listing, no end in time), for a day: a program that hangs costs its
// timeout once, not once a session. A cache that cannot be written leaves
// the listing as good.
ProgramListing listing_of(const ListingRequest& request);

// The user's cache directory for Tolvane: $XDG_CACHE_HOME/tolvane where
// that is an absolute path, else $HOME/.cache/tolvane; "" when neither is
// known.
std::string tolvane_cache_dir();

}  // namespace platform::dos
