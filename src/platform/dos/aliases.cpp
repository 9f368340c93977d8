// Host names as DOS shows them: valid 8.3 names as they are, every other name
// under a short alias (SUPERM~1.A78) that stays clear of the names kept for the directory.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"
#include "platform/dos/fork_join.h"
#include "platform/dos/internal.h"
#include "platform/dos/name_sort.h"

namespace platform::dos::detail {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(upcase(static_cast<uint8_t>(c)));
    return out;
}

// A field of an alias (its base or its extension), built in place: an alias
// is made for nearly every name of a big collection.
struct AliasField {
    char bytes[kBaseLength] = {};
    size_t size = 0;
    std::string_view view(size_t length) const { return {bytes, std::min(size, length)}; }
};

// Each byte as an alias holds it: upper-cased, or 0 where a name may not hold it.
struct AliasBytes {
    uint8_t of[256] = {};
    AliasBytes() {
        for (int c = 0; c < 256; ++c) {
            const auto byte = static_cast<uint8_t>(c);
            of[c] = allowed_in_name(byte) ? upcase(byte) : 0;
        }
    }
};

// The allowed characters of a piece of name, upper-cased, at most `limit`.
void allowed_upper(std::string_view text, size_t limit, AliasField& out) {
    static const AliasBytes alias_bytes;
    out.size = 0;
    for (const char c : text) {
        if (out.size == limit) break;
        const uint8_t byte = alias_bytes.of[static_cast<uint8_t>(c)];
        if (byte != 0) out.bytes[out.size++] = static_cast<char>(byte);
    }
}

// Stem and last extension of a host name that is not valid 8.3, as an alias
// takes them: leading dots do not start an extension (".bashrc" has none).
// Split before what code page 437 lacks drops out, so that a base of nothing
// but such characters leaves the extension where it was.
void split_for_alias(std::string_view name, std::string_view& stem, std::string_view& extension) {
    const size_t first = name.find_first_not_of('.');
    if (first == std::string_view::npos) {
        stem = {};
        extension = {};
        return;
    }
    const std::string_view rest = name.substr(first);
    const size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) {
        stem = rest;
        extension = {};
    } else {
        stem = rest.substr(0, dot);
        extension = rest.substr(dot + 1);
    }
}

// The characters of a host name that code page 437 has; bytes that are not
// UTF-8 and characters without a code drop out.
std::string representable_part(std::string_view host) {
    std::string out;
    while (!host.empty()) {
        char32_t c = 0;
        int length = cp437::decode_utf8(host, c);
        if (length == 0) break;  // a sequence cut short at the end
        const int code = c == 0xFFFD ? -1 : cp437::from_unicode(c);
        if (code >= 0) out += static_cast<char>(code);
        host.remove_prefix(static_cast<size_t>(length));
    }
    return out;
}

// An alias field from a piece of host name; an ASCII piece is its own code
// page 437 text and needs no copy.
void alias_field(std::string_view host_part, bool ascii, size_t limit, AliasField& out) {
    if (ascii) {
        allowed_upper(host_part, limit, out);
    } else {
        allowed_upper(representable_part(host_part), limit, out);
    }
}

size_t digits(unsigned n) {
    size_t count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// How much of the base an alias with this number keeps: "~N" takes the rest.
size_t prefix_length(const AliasField& base, unsigned number) {
    return std::min(base.size, kBaseLength - std::min(kBaseLength, digits(number) + 1));
}

// BASE~N.EXT, the base cut to leave room for "~N".
void give_alias(size_t i, const AliasField& base, unsigned number, const AliasField& ext,
                const std::function<void(size_t, std::string_view)>& set_dos_name) {
    char alias[32];  // room for the ten digits of any number
    size_t size = prefix_length(base, number);
    std::memcpy(alias, base.bytes, size);
    alias[size++] = '~';
    const size_t number_end = size + digits(number);
    unsigned n = number;
    for (size_t at = number_end; at > size; n /= 10) alias[--at] = static_cast<char>('0' + n % 10);
    size = number_end;
    if (ext.size > 0) {
        alias[size++] = '.';
        std::memcpy(alias + size, ext.bytes, ext.size);
        size += ext.size;
    }
    set_dos_name(i, std::string_view(alias, size));
}

// The numbers in use after "PREFIX~" in aliases of one prefix and extension,
// as runs of consecutive numbers, so that finding the next free number costs
// little however many thousands share the prefix, and the many numbers of a
// big directory take one run rather than one record each. Nearly every
// prefix has one run, from 1: it is held in place, the others in a map made
// only for the prefixes that have them (names shaped like aliases).
class NumberRuns {
public:
    // The smallest number from `from` on that is not taken.
    unsigned free_from(unsigned from) const {
        unsigned n = std::max(from, first_end_);
        if (!others_) return n;
        auto after = others_->upper_bound(n);
        if (after == others_->begin()) return n;
        const unsigned end = std::prev(after)->second;
        return end > n ? end : n;  // runs never touch, so a run's end is free
    }
    void take(unsigned number) {
        if (number < first_end_) return;  // taken already
        if (number == first_end_) {
            ++first_end_;
            if (others_ && !others_->empty() && others_->begin()->first == first_end_) {
                first_end_ = others_->begin()->second;
                others_->erase(others_->begin());
            }
            return;
        }
        if (!others_) others_ = std::make_unique<std::map<unsigned, unsigned>>();
        take_other(*others_, number);
    }

private:
    static void take_other(std::map<unsigned, unsigned>& runs, unsigned number) {
        auto after = runs.upper_bound(number);
        const bool joins_after = after != runs.end() && after->first == number + 1;
        if (after != runs.begin()) {
            auto before = std::prev(after);
            if (before->second > number) return;  // taken already
            if (before->second == number) {
                before->second = joins_after ? after->second : number + 1;
                if (joins_after) runs.erase(after);
                return;
            }
        }
        if (joins_after) {
            const unsigned end = after->second;
            runs.erase(after);
            runs.emplace(number, end);
            return;
        }
        runs.emplace(number, number + 1);
    }

    unsigned first_end_ = 1;  // the numbers from 1 up to here are taken
    std::unique_ptr<std::map<unsigned, unsigned>> others_;  // first number of a run -> one past its last
};

// A prefix (or base) and an extension in two words. No byte of a name is
// zero, so the zeros that pad them keep every two different pairs apart.
struct AliasKey {
    uint64_t prefix = 0;
    uint32_t extension = 0;
    bool operator==(const AliasKey& other) const { return prefix == other.prefix && extension == other.extension; }
};

struct AliasKeyHash {
    size_t operator()(const AliasKey& key) const {
        uint64_t h = (key.prefix ^ (uint64_t{key.extension} << 40 | key.extension)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

AliasKey alias_key(std::string_view prefix, std::string_view extension) {
    AliasKey key;
    // An empty view may have no data at all, which memcpy may not be given.
    if (!prefix.empty()) std::memcpy(&key.prefix, prefix.data(), std::min(prefix.size(), sizeof key.prefix));
    if (!extension.empty()) std::memcpy(&key.extension, extension.data(), std::min(extension.size(), sizeof key.extension));
    return key;
}

using AliasRuns = std::unordered_map<AliasKey, NumberRuns, AliasKeyHash>;

// A name of the form PREFIX~N.EXT (N without leading zeros) stands where an
// alias could: its number is taken under its prefix and extension.
void take_alias_shaped(std::string_view name, AliasRuns& runs) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    const size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos || base.size() > kBaseLength || extension.size() > kExtensionLength) return;
    const std::string_view number = base.substr(tilde + 1);
    if (number.empty() || number.size() > 9 || number[0] == '0') return;
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    runs[alias_key(base.substr(0, tilde), extension)].take(static_cast<unsigned>(std::stoul(std::string(number))));
}

// Every kept name of the part stands in the way of the others, its file there or not.
void reserve_kept_aliases(const KeptNames& kept, unsigned part, unsigned parts, AliasRuns& runs) {
    kept.each_dos_name([&](std::string_view dos) {
        if (dos.find('~') == std::string_view::npos || dos_name_part(dos, parts) != part) return;
        take_alias_shaped(upper(dos), runs);
    });
}

// Gives entry `i` the name it keeps or its own name when that is a free 8.3
// name; false when it needs an alias instead.
bool give_own_name(size_t i, std::string_view host, const KeptNames* kept, std::unordered_set<std::string>& shown,
                   AliasRuns& runs, const std::function<void(size_t, std::string_view)>& set_dos_name) {
    if (kept) {
        std::string_view kept_dos;
        if (kept->dos_of_host(host, kept_dos)) {
            set_dos_name(i, kept_dos);
            return true;
        }
    }
    // Two host names can turn into the same code page 437 bytes (a look-alike
    // such as the Greek beta for the German sharp s): the second gets an alias,
    // or it could never be reached.
    // Only names beyond ASCII can meet so: ASCII bytes stay themselves, and
    // a valid name from other characters holds a byte from 80h up.
    const bool ascii = is_ascii(host);
    if (ascii && !is_valid_83(host)) return false;  // the common long name, without a copy
    if (ascii && !kept) {  // the common 8.3 name: its own bytes, nothing to compare
        if (host.find('~') != std::string_view::npos) take_alias_shaped(upper(host), runs);
        set_dos_name(i, host);
        return true;
    }
    // A new file whose own name a kept name holds takes an alias, as a look-alike does.
    std::string cp437_name;
    if (host_to_cp437(host, cp437_name) && is_valid_83(cp437_name) &&
        (ascii || shown.insert(cp437_name).second) && !(kept && kept->taken_from(cp437_name, host))) {
        if (cp437_name.find('~') != std::string::npos) take_alias_shaped(upper(cp437_name), runs);
        set_dos_name(i, cp437_name);
        return true;
    }
    return false;
}

// The last few keys looked up and what they found: names in host order that
// share a stem come one after another, under their few extensions in turn.
// Map nodes stay put, so what was found stays valid.
template <typename Value>
class RecentKeys {
public:
    template <typename Map>
    Value& find(const AliasKey& key, Map& map) {
        for (Slot& slot : slots_) {
            if (slot.value && slot.key == key) return *slot.value;
        }
        Slot& slot = slots_[next_slot_++ % std::size(slots_)];
        slot.key = key;
        slot.value = &map.try_emplace(key).first->second;
        return *slot.value;
    }

private:
    struct Slot {
        AliasKey key;
        Value* value = nullptr;
    };
    Slot slots_[16];  // a stem's few prefixes under each of its few extensions
    size_t next_slot_ = 0;
};

// The numbers the aliases of one directory take.
class AliasNumbers {
public:
    explicit AliasNumbers(AliasRuns& runs) : runs_(runs) {}

    // The first free number for BASE~N.EXT; where a run fills every number
    // of one length, the search goes on with one digit more and the base cut
    // one shorter. Numbers are only ever taken, never freed, so a search from
    // ~1 finds what a search from the last number given would.
    unsigned take(const AliasField& base, const AliasField& ext) {
        const std::string_view extension = ext.view(kExtensionLength);
        unsigned number = 1;
        for (;;) {
            const size_t kept = prefix_length(base, number);
            NumberRuns& taken = recent_runs_.find(alias_key(base.view(kept), extension), runs_);
            const unsigned free = taken.free_from(number);
            if (prefix_length(base, free) == kept) {
                taken.take(free);
                return free;
            }
            unsigned longer = 1;
            for (size_t d = digits(number); d > 0; --d) longer *= 10;
            number = longer;
        }
    }

private:
    AliasRuns& runs_;
    RecentKeys<NumberRuns> recent_runs_;
};


// The byte the DOS name of a host name begins with, upper-cased: its own
// first byte when it keeps its name, else its alias's, the first byte of its
// stem that an alias keeps ('~' for a stem that keeps none).
uint8_t first_dos_byte(std::string_view host) {
    std::string_view stem;
    std::string_view extension;
    split_for_alias(host, stem, extension);
    AliasField first;
    alias_field(stem, is_ascii(stem), 1, first);
    return first.size == 1 ? static_cast<uint8_t>(first.bytes[0]) : '~';
}

// The names of one part take their DOS names: their own, kept ones, then
// aliases in host-name order.
void assign_part(unsigned part, unsigned parts, const std::vector<uint8_t>& part_of, size_t count,
                 const std::function<std::string_view(size_t)>& host_name,
                 const std::function<void(size_t, std::string_view)>& set_dos_name, const KeptNames* kept) {
    AliasRuns runs;
    if (kept) reserve_kept_aliases(*kept, part, parts, runs);
    std::unordered_set<std::string> shown;
    std::vector<uint32_t> need_alias;
    bool in_host_order = true;  // a directory's listing comes sorted so already: no need to sort again
    std::string_view last_needing;
    for (size_t i = 0; i < count; ++i) {
        if (parts > 1 && part_of[i] != part) continue;
        const std::string_view host = host_name(i);
        if (give_own_name(i, host, kept, shown, runs, set_dos_name)) continue;
        if (!need_alias.empty() && host < last_needing) in_host_order = false;
        last_needing = host;
        need_alias.push_back(static_cast<uint32_t>(i));
    }
    // In host-name order, so the same content always gives the same aliases.
    if (!in_host_order) {
        std::sort(need_alias.begin(), need_alias.end(),
                  [&](uint32_t a, uint32_t b) { return host_name(a) < host_name(b); });
    }
    AliasNumbers numbers(runs);
    AliasField base;
    AliasField ext;
    for (const uint32_t i : need_alias) {
        const std::string_view host = host_name(i);
        std::string_view host_stem;
        std::string_view host_extension;
        split_for_alias(host, host_stem, host_extension);
        const bool ascii = is_ascii(host);
        alias_field(host_stem, ascii || is_ascii(host_stem), kBaseLength, base);
        alias_field(host_extension, ascii || is_ascii(host_extension), kExtensionLength, ext);
        give_alias(i, base, numbers.take(base, ext), ext, set_dos_name);
    }
}

// The part of a DOS name by its first byte, without case; 0 with one part.
unsigned dos_part(uint8_t first_byte, unsigned parts) { return parts > 1 ? upcase(first_byte) % parts : 0; }

}  // namespace

unsigned dos_name_part(std::string_view dos_name, unsigned parts) {
    return dos_name.empty() ? 0 : dos_part(static_cast<uint8_t>(dos_name[0]), parts);
}

unsigned alias_parts(size_t count) {
    // Below this many names the threads cost more than they save.
    constexpr size_t kPartsFrom = 32768;
    // An alias keeps at least the first byte of its base while fewer than a
    // million names share it; past that its numbers would fill the base and
    // two parts could meet in an alias of no base.
    constexpr size_t kPartsBelow = 900'000;
    // A part is a block of the listing's names and aliases, and has a table of its own.
    return count >= kPartsFrom && count < kPartsBelow ? std::min(NameBlocks::kMostBlocks, usable_processors()) : 1;
}

void assign_dos_names(size_t count, const std::function<std::string_view(size_t)>& host_name,
                      const std::function<void(unsigned, size_t, std::string_view)>& set_dos_name,
                      const KeptNames* kept, unsigned parts) {
    // Which part each name is in, found once and side by side.
    std::vector<uint8_t> part_of(parts > 1 ? count : 0);
    if (parts > 1) {
        fork_join(count, 65536, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) part_of[i] = static_cast<uint8_t>(dos_part(first_dos_byte(host_name(i)), parts));
        });
    }
    fork_join(parts, 2, [&](size_t begin, size_t end) {
        for (size_t part = begin; part < end; ++part) {
            const auto p = static_cast<unsigned>(part);
            assign_part(p, parts, part_of, count, host_name,
                        [&](size_t i, std::string_view dos) { set_dos_name(p, i, dos); }, kept);
        }
    });
}

void assign_dos_names(size_t count, const std::function<std::string_view(size_t)>& host_name,
                      const std::function<void(size_t, std::string_view)>& set_dos_name, const KeptNames* kept) {
    assign_part(0, 1, {}, count, host_name, set_dos_name, kept);
}

void assign_dos_names(std::vector<Entry>& entries, const KeptNames* kept) {
    assign_dos_names(
        entries.size(), [&](size_t i) { return std::string_view(entries[i].host_name); },
        [&](size_t i, std::string_view dos_name) { entries[i].dos_name = dos_name; }, kept);
}

}  // namespace platform::dos::detail
