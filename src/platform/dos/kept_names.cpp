// The DOS names a run keeps per host directory, so that a name once shown
// stays its file's however the directory changes.
#include <algorithm>

#include "platform/dos/internal.h"
#include "platform/dos/state.h"

namespace platform::dos::detail {

namespace {

// Whether a DOS name needs keeping: an alias, or a name another file's alias could
// take once this file is gone.
bool worth_keeping(std::string_view host_name, std::string_view dos_name) {
    return dos_name != host_name || dos_name.find('~') != std::string_view::npos;
}

struct UpperBytes {
    uint8_t of[256] = {};
    UpperBytes() {
        for (int c = 0; c < 256; ++c) of[c] = upcase(static_cast<uint8_t>(c));
    }
};

// DOS names in the order of their upper-case bytes.
int compare_dos_names(std::string_view a, std::string_view b) {
    static const UpperBytes upper_bytes;
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const uint8_t x = upper_bytes.of[static_cast<uint8_t>(a[i])];
        const uint8_t y = upper_bytes.of[static_cast<uint8_t>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

size_t KeptNames::host_position(std::string_view host) const {
    return static_cast<size_t>(
        std::lower_bound(by_host_.begin(), by_host_.end(), host,
                         [&](uint32_t i, std::string_view wanted) { return host_name(pins_[i]) < wanted; }) -
        by_host_.begin());
}

size_t KeptNames::dos_position(std::string_view dos) const {
    return static_cast<size_t>(std::lower_bound(by_dos_.begin(), by_dos_.end(), dos,
                                                [&](uint32_t i, std::string_view wanted) {
                                                    return compare_dos_names(dos_name(pins_[i]), wanted) < 0;
                                                }) -
                               by_dos_.begin());
}

bool KeptNames::dos_of_host(std::string_view host, std::string_view& dos) const {
    const size_t at = host_position(host);
    if (at == by_host_.size() || host_name(pins_[by_host_[at]]) != host) return false;
    dos = dos_name(pins_[by_host_[at]]);
    return true;
}

bool KeptNames::taken_from(std::string_view dos, std::string_view host) const {
    const size_t at = dos_position(dos);
    if (at == by_dos_.size() || compare_dos_names(dos_name(pins_[by_dos_[at]]), dos) != 0) return false;
    return host_name(pins_[by_dos_[at]]) != host;
}

// What is new among the names, in the order given: the first of each host
// name counts. `ascending` tells whether they came sorted by host name.
std::vector<size_t> KeptNames::fresh_names(size_t count, const NameOf& host_name_of, const NameOf& dos_name_of,
                                           bool& ascending) const {
    std::vector<size_t> fresh;
    fresh.reserve(count);
    ascending = true;  // a listing comes sorted by host name: no sort, no repeats
    std::string_view last;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view host = host_name_of(i);
        if (!worth_keeping(host, dos_name_of(i))) continue;
        if (!by_host_.empty()) {
            const size_t at = host_position(host);
            if (at < by_host_.size() && host_name(pins_[by_host_[at]]) == host) continue;
        }
        if (!fresh.empty() && !(last < host)) ascending = false;
        last = host;
        fresh.push_back(i);
    }
    if (!ascending) {
        std::stable_sort(fresh.begin(), fresh.end(),
                         [&](size_t a, size_t b) { return host_name_of(a) < host_name_of(b); });
        fresh.erase(std::unique(fresh.begin(), fresh.end(),
                                [&](size_t a, size_t b) { return host_name_of(a) == host_name_of(b); }),
                    fresh.end());
        std::sort(fresh.begin(), fresh.end());
    }
    return fresh;
}

void KeptNames::append_pins(const std::vector<size_t>& fresh, const NameOf& host_name_of, const NameOf& dos_name_of) {
    // Grown to the byte, once: a big directory's names are most of what is kept.
    size_t bytes = names_.size();
    for (const size_t i : fresh) bytes += host_name_of(i).size() + dos_name_of(i).size();
    names_.reserve(bytes);
    pins_.reserve(pins_.size() + fresh.size());
    for (const size_t i : fresh) {
        const std::string_view host = host_name_of(i);
        const std::string_view dos = dos_name_of(i);
        Pin pin;
        pin.host = static_cast<uint32_t>(names_.size());
        pin.host_length = static_cast<uint16_t>(host.size());
        pin.dos_length = static_cast<uint16_t>(dos.size());
        names_.append(host);
        names_.append(dos);
        pins_.push_back(pin);
    }
}

void KeptNames::index_by_host(std::vector<uint32_t>& added, bool ascending) {
    const auto by_host = [&](uint32_t a, uint32_t b) { return host_name(pins_[a]) < host_name(pins_[b]); };
    if (!ascending) std::sort(added.begin(), added.end(), by_host);
    const size_t old_hosts = by_host_.size();
    by_host_.insert(by_host_.end(), added.begin(), added.end());
    std::inplace_merge(by_host_.begin(), by_host_.begin() + static_cast<std::ptrdiff_t>(old_hosts), by_host_.end(),
                       by_host);
}

// A DOS name stays with the first host name it was kept for.
void KeptNames::index_by_dos(std::vector<uint32_t>& added) {
    const auto by_dos = [&](uint32_t a, uint32_t b) {
        const int order = compare_dos_names(dos_name(pins_[a]), dos_name(pins_[b]));
        return order != 0 ? order < 0 : a < b;
    };
    std::sort(added.begin(), added.end(), by_dos);
    size_t holders = 0;  // the first of each DOS name not kept before, in place
    for (const uint32_t i : added) {
        const std::string_view dos = dos_name(pins_[i]);
        if (holders > 0 && compare_dos_names(dos_name(pins_[added[holders - 1]]), dos) == 0) continue;
        if (!by_dos_.empty()) {
            const size_t at = dos_position(dos);
            if (at < by_dos_.size() && compare_dos_names(dos_name(pins_[by_dos_[at]]), dos) == 0) continue;
        }
        added[holders++] = i;
    }
    const size_t old_dos = by_dos_.size();
    by_dos_.insert(by_dos_.end(), added.begin(), added.begin() + static_cast<std::ptrdiff_t>(holders));
    std::inplace_merge(by_dos_.begin(), by_dos_.begin() + static_cast<std::ptrdiff_t>(old_dos), by_dos_.end(), by_dos);
}

void KeptNames::keep(size_t count, const NameOf& host_name_of, const NameOf& dos_name_of) {
    bool ascending = true;
    const std::vector<size_t> fresh = fresh_names(count, host_name_of, dos_name_of, ascending);
    if (fresh.empty()) return;
    const size_t first = pins_.size();
    append_pins(fresh, host_name_of, dos_name_of);
    std::vector<uint32_t> added(fresh.size());
    for (size_t k = 0; k < added.size(); ++k) added[k] = static_cast<uint32_t>(first + k);
    index_by_host(added, ascending);
    index_by_dos(added);
}

const KeptNames* kept_names(const std::string& host_dir) {
    const auto& all = state().kept_names;
    const auto it = all.find(host_dir);
    return it == all.end() ? nullptr : &it->second;
}

void keep_names(const std::string& host_dir, size_t count, const std::function<std::string_view(size_t)>& host_name,
                const std::function<std::string_view(size_t)>& dos_name) {
    for (size_t i = 0; i < count; ++i) {
        if (!worth_keeping(host_name(i), dos_name(i))) continue;
        state().kept_names[host_dir].keep(count, host_name, dos_name);  // made only when it keeps something
        return;
    }
}

void keep_names(const std::string& host_dir, const std::vector<Entry>& entries) {
    keep_names(
        host_dir, entries.size(), [&](size_t i) { return std::string_view(entries[i].host_name); },
        [&](size_t i) { return std::string_view(entries[i].dos_name); });
}

void forget_kept_names() { state().kept_names.clear(); }

}  // namespace platform::dos::detail
