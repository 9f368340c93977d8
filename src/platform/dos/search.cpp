// Directory searches: a directory's listing taken at find-first, its entries
// that match the mask and the search attributes handed out one by one as
// find-next asks for them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/listing.h"
#include "platform/dos/sizes.h"
#include "platform/dos/state.h"

namespace platform::dos {

namespace {

bool wanted(uint8_t attributes, uint8_t search_attributes) {
    // Normal files always come; hidden, system and directory entries only when asked for.
    const uint8_t special = attributes & (detail::kHidden | detail::kSystem | detail::kDirectory);
    return (special & ~search_attributes) == 0;
}

void deliver(std::string_view name, uint8_t attributes, uint64_t size, uint64_t modified, FindData& dta) {
    std::memset(dta.name, 0, sizeof dta.name);
    std::memcpy(dta.name, name.data(), std::min(name.size(), sizeof dta.name - 1));
    dta.attributes = attributes;
    dta.size = dword_saturated(size);
    dta.modified = modified;
}

}  // namespace

struct SearchState {
    std::shared_ptr<const detail::Listing> listing;
    std::string pattern;
    bool matches_all = false;
    uint8_t search_attributes = 0;
    int dots = 0;     // "." and ".." still to deliver
    size_t next = 0;  // the listing's next entry to look at
    unsigned generation = 0;  // the DOS layer's state it was begun under

    bool dot_matches(const char* dots) const {
        return wanted(detail::kDirectory, search_attributes) && detail::mask_matches(pattern, dots);
    }
    bool matches(size_t i) const {
        return wanted(listing->attributes_without_status(i), search_attributes) &&
               (matches_all || detail::mask_matches(pattern, listing->dos_name(i)));
    }
};

namespace {

// Splits a search mask at its last separator (or after the drive).
void split_mask(const std::string& text, std::string& directory, std::string& pattern) {
    const size_t split = text.find_last_of("\\/");
    if (split != std::string::npos) {
        directory = text.substr(0, split + 1);
        pattern = text.substr(split + 1);
    } else if (text.size() >= 2 && text[1] == ':') {
        directory = text.substr(0, 2);
        pattern = text.substr(2);
    } else {
        pattern = text;
    }
}

}  // namespace

uint16_t find_first(const char* mask, uint8_t search_attributes, FindData& dta) {
    dta.state.reset();
    dta.status_later = false;
    std::string directory;
    std::string pattern;
    split_mask(mask ? mask : "", directory, pattern);
    if (pattern.empty()) return kPathNotFound;
    detail::Location where;
    const detail::Located located = detail::locate(directory.c_str(), where);
    if (located == detail::Located::name_missing) return kPathNotFound;
    if (located != detail::Located::entry) return detail::error_of(located, where);
    if (!where.is_directory) return kPathNotFound;

    int host_errno = 0;
    auto state = std::make_shared<SearchState>();
    state->listing = detail::list_directory(where.host_path, host_errno);
    if (!state->listing) return detail::dos_error(host_errno, detail::Direction::read);
    state->generation = detail::state().generation;
    state->search_attributes = search_attributes;
    state->matches_all = detail::mask_matches_all(pattern);
    state->pattern = std::move(pattern);
    // DOS delivers a subdirectory's own two entries first.
    state->dots = where.is_root ? 0 : 2;
    dta.state = std::move(state);
    if (find_next(dta) != 0) {
        dta.state.reset();
        return kNoMoreFiles;
    }
    return 0;
}

uint16_t find_next(FindData& dta) {
    SearchState* state = dta.state.get();
    if (!state || state->generation != detail::state().generation) return kNoMoreFiles;
    while (state->dots > 0) {
        const char* dots = state->dots == 2 ? "." : "..";
        --state->dots;
        if (state->dot_matches(dots)) {
            deliver(dots, detail::kDirectory, 0, 0, dta);
            dta.status_later = false;
            return 0;
        }
    }
    const detail::Listing& listing = *state->listing;
    while (state->next < listing.size()) {
        const size_t i = state->next++;
        if (!state->matches(i)) continue;
        if (dta.names_first) {
            deliver(listing.dos_name(i), listing.attributes_without_status(i), 0, 0, dta);
            dta.status_later = true;
            return 0;
        }
        detail::Entry entry;
        if (!listing.entry(i, entry)) continue;  // gone since the directory was read
        deliver(entry.dos_name, entry.attributes, entry.size, entry.modified, dta);
        dta.status_later = false;
        return 0;
    }
    return kNoMoreFiles;
}

uint16_t find_status(const FindData& dta, const char* name, uint8_t& attributes, uint32_t& size, uint64_t* modified) {
    const SearchState* state = dta.state.get();
    if (!state || state->generation != detail::state().generation) return kNoMoreFiles;
    const size_t i = state->listing->find(name ? name : "");
    detail::Entry entry;
    if (i == detail::Listing::npos || !state->listing->entry(i, entry)) return kFileNotFound;
    attributes = entry.attributes;
    size = dword_saturated(entry.size);
    if (modified) *modified = entry.modified;
    return 0;
}

uint32_t find_remaining(const FindData& dta) {
    const SearchState* state = dta.state.get();
    if (!state || state->generation != detail::state().generation) return 0;
    uint32_t count = 0;
    for (size_t i = state->next; i < state->listing->size(); ++i) count += state->matches(i) ? 1 : 0;
    if (state->dots == 2 && state->dot_matches(".")) ++count;
    if (state->dots >= 1 && state->dot_matches("..")) ++count;
    return count;
}

}  // namespace platform::dos
