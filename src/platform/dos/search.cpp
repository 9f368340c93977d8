// Directory searches: a directory read once at find-first, its entries that
// match the mask and the search attributes handed out one by one.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/sizes.h"
#include "platform/dos/state.h"

namespace platform::dos {

namespace {

struct Match {
    char name[13];
    uint8_t attributes;
    uint32_t size;
};

void deliver(const Match& match, FindData& dta) {
    dta.attributes = match.attributes;
    dta.size = match.size;
    std::memcpy(dta.name, match.name, sizeof dta.name);
}

bool wanted(uint8_t attributes, uint8_t search_attributes) {
    // Normal files always come; hidden, system and directory entries only when asked for.
    const uint8_t special = attributes & (detail::kHidden | detail::kSystem | detail::kDirectory);
    return (special & ~search_attributes) == 0;
}

void add_match(std::vector<Match>& matches, const std::string& name, uint8_t attributes, uint64_t size) {
    Match match{};
    std::memcpy(match.name, name.data(), std::min(name.size(), sizeof match.name - 1));
    match.attributes = attributes;
    match.size = dword_saturated(size);
    matches.push_back(match);
}

}  // namespace

struct SearchState {
    std::vector<Match> matches;
    size_t next = 0;
    std::weak_ptr<const bool> program;  // the DOS layer's state it was begun under
};

uint16_t find_first(const char* mask, uint8_t search_attributes, FindData& dta) {
    dta.state.reset();
    const std::string text = mask ? mask : "";
    // The directory is everything up to the last separator (or the drive).
    size_t split = text.find_last_of("\\/");
    std::string directory;
    std::string pattern;
    if (split != std::string::npos) {
        directory = text.substr(0, split + 1);
        pattern = text.substr(split + 1);
    } else if (text.size() >= 2 && text[1] == ':') {
        directory = text.substr(0, 2);
        pattern = text.substr(2);
    } else {
        pattern = text;
    }
    if (pattern.empty()) return kPathNotFound;
    detail::Location where;
    const detail::Located located = detail::locate(directory.c_str(), where);
    if (located == detail::Located::name_missing) return kPathNotFound;
    if (located != detail::Located::entry) return detail::error_of(located, where);
    if (!where.is_directory) return kPathNotFound;

    int host_errno = 0;
    const std::shared_ptr<const detail::Listing> listing = detail::list_directory(where.host_path, host_errno);
    if (!listing) return detail::dos_error(host_errno, detail::Direction::read);
    auto state = std::make_shared<SearchState>();
    state->program = detail::state().searches;
    if (!where.is_root) {
        // DOS delivers a subdirectory's own two entries first.
        for (const char* dots : {".", ".."}) {
            if (wanted(detail::kDirectory, search_attributes) && detail::mask_matches(pattern, dots)) {
                add_match(state->matches, dots, detail::kDirectory, 0);
            }
        }
    }
    const bool all = detail::mask_matches_all(pattern);
    if (all) state->matches.reserve(listing->entries.size() + 2);
    for (const detail::Entry& entry : listing->entries) {
        if (wanted(entry.attributes, search_attributes) && (all || detail::mask_matches(pattern, entry.dos_name))) {
            add_match(state->matches, entry.dos_name, entry.attributes, entry.size);
        }
    }
    if (state->matches.empty()) return kNoMoreFiles;
    dta.state = std::move(state);
    return find_next(dta);
}

uint16_t find_next(FindData& dta) {
    SearchState* state = dta.state.get();
    if (!state || state->program.lock() != detail::state().searches || state->next >= state->matches.size()) {
        return kNoMoreFiles;
    }
    deliver(state->matches[state->next++], dta);
    return 0;
}

}  // namespace platform::dos
