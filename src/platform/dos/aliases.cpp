// Host names as DOS shows them: valid 8.3 names as they are, every other name
// under a short alias (SUPERM~1.A78) that stays clear of the names kept for the directory.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"
#include "platform/dos/internal.h"

namespace platform::dos::detail {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(upcase(static_cast<uint8_t>(c)));
    return out;
}

// The allowed characters of a piece of name, upper-cased, at most `limit`.
std::string allowed_upper(std::string_view text, size_t limit) {
    std::string out;
    for (const char c : text) {
        if (out.size() == limit) break;
        const auto byte = static_cast<uint8_t>(c);
        if (allowed_in_name(byte)) out += static_cast<char>(upcase(byte));
    }
    return out;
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
    if (is_ascii(host)) return std::string(host);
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

std::string alias_text(const std::string& base, unsigned number, const std::string& extension) {
    const std::string tail = "~" + std::to_string(number);
    std::string alias = base.substr(0, kBaseLength - std::min(kBaseLength, tail.size())) + tail;
    if (!extension.empty()) alias += "." + extension;
    return alias;
}

// The numbers in use after "PREFIX~" in aliases of one prefix and extension,
// as runs of consecutive numbers, so that finding the next free number costs
// little however many thousands share the prefix, and the many numbers of a
// big directory take one run rather than one record each.
class NumberRuns {
public:
    // The smallest number from `from` on that is not taken.
    unsigned free_from(unsigned from) const {
        auto after = runs_.upper_bound(from);
        if (after == runs_.begin()) return from;
        const unsigned end = std::prev(after)->second;
        return end > from ? end : from;  // runs never touch, so a run's end is free
    }
    void take(unsigned number) {
        auto after = runs_.upper_bound(number);
        const bool joins_after = after != runs_.end() && after->first == number + 1;
        if (after != runs_.begin()) {
            auto before = std::prev(after);
            if (before->second > number) return;  // taken already
            if (before->second == number) {
                before->second = joins_after ? after->second : number + 1;
                if (joins_after) runs_.erase(after);
                return;
            }
        }
        if (joins_after) {
            const unsigned end = after->second;
            runs_.erase(after);
            runs_.emplace(number, end);
            return;
        }
        runs_.emplace(number, number + 1);
    }

private:
    std::map<unsigned, unsigned> runs_;  // first number of a run -> one past its last
};

size_t digits(unsigned n) {
    size_t count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// The part of the base an alias with this number keeps, as alias_text cuts it.
std::string alias_prefix(const std::string& base, unsigned number) {
    return base.substr(0, kBaseLength - std::min(kBaseLength, digits(number) + 1));
}

std::string runs_key(std::string_view prefix, std::string_view extension) {
    std::string key(prefix);
    key += '.';  // no part of a name holds a dot
    key += extension;
    return key;
}

// A name of the form PREFIX~N.EXT (N without leading zeros) stands where an
// alias could: its number is taken under its prefix and extension.
void take_alias_shaped(std::string_view name, std::unordered_map<std::string, NumberRuns>& runs) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    const size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos) return;
    const std::string_view number = base.substr(tilde + 1);
    if (number.empty() || number.size() > 9 || number[0] == '0') return;
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    runs[runs_key(base.substr(0, tilde), extension)].take(static_cast<unsigned>(std::stoul(std::string(number))));
}

using AliasRuns = std::unordered_map<std::string, NumberRuns>;  // by runs_key

// Every kept name stands in the way of the others, its file there or not.
void reserve_kept_aliases(const KeptNames& kept, AliasRuns& runs) {
    kept.each_dos_name([&](std::string_view dos) {
        if (dos.find('~') != std::string_view::npos) take_alias_shaped(upper(dos), runs);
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

// The numbers the aliases of one directory take. Names in host order that
// share a stem come one after another: the last stem's counters are kept at
// hand without a lookup (map nodes stay put).
class AliasNumbers {
public:
    explicit AliasNumbers(AliasRuns& runs) : runs_(runs) {}

    // The first free number for BASE~N.EXT from the last one given for that
    // base and extension on; where a run fills every number of one length,
    // the search goes on with one digit more and the base cut one shorter.
    unsigned take(const std::string& base, const std::string& ext) {
        unsigned& next = next_for(base, ext);
        unsigned number = next;
        for (;;) {
            const std::string prefix = alias_prefix(base, number);
            NumberRuns& taken = runs_for(prefix, ext);
            const unsigned free = taken.free_from(number);
            if (alias_prefix(base, free) == prefix) {
                number = free;
                taken.take(number);
                break;
            }
            unsigned longer = 1;
            for (size_t d = digits(number); d > 0; --d) longer *= 10;
            number = longer;
        }
        next = number + 1;
        return number;
    }

private:
    // Next number to try per stem and extension, so that many long names
    // sharing a beginning do not each count up from ~1.
    unsigned& next_for(const std::string& base, const std::string& ext) {
        std::string key = runs_key(base, ext);
        if (!last_next_ || key != last_key_) {
            last_next_ = &next_number_.try_emplace(key, 1).first->second;
            last_key_ = std::move(key);
        }
        return *last_next_;
    }

    NumberRuns& runs_for(const std::string& prefix, const std::string& ext) {
        std::string key = runs_key(prefix, ext);
        if (!last_runs_ || key != last_runs_key_) {
            last_runs_ = &runs_[key];
            last_runs_key_ = std::move(key);
        }
        return *last_runs_;
    }

    AliasRuns& runs_;
    std::unordered_map<std::string, unsigned> next_number_;
    std::string last_key_;
    unsigned* last_next_ = nullptr;
    std::string last_runs_key_;
    NumberRuns* last_runs_ = nullptr;
};

}  // namespace

void assign_dos_names(size_t count, const std::function<std::string_view(size_t)>& host_name,
                      const std::function<void(size_t, std::string_view)>& set_dos_name, const KeptNames* kept) {
    AliasRuns runs;
    if (kept) reserve_kept_aliases(*kept, runs);
    std::unordered_set<std::string> shown;
    std::vector<size_t> need_alias;
    for (size_t i = 0; i < count; ++i) {
        if (!give_own_name(i, host_name(i), kept, shown, runs, set_dos_name)) need_alias.push_back(i);
    }
    // In host-name order, so the same content always gives the same aliases.
    // A directory's listing comes sorted so already: no need to sort again.
    const auto by_host_name = [&](size_t a, size_t b) { return host_name(a) < host_name(b); };
    if (!std::is_sorted(need_alias.begin(), need_alias.end(), by_host_name)) {
        std::sort(need_alias.begin(), need_alias.end(), by_host_name);
    }
    AliasNumbers numbers(runs);
    for (const size_t i : need_alias) {
        std::string_view host_stem;
        std::string_view host_extension;
        split_for_alias(host_name(i), host_stem, host_extension);
        const std::string base = allowed_upper(representable_part(host_stem), kBaseLength);
        const std::string ext = allowed_upper(representable_part(host_extension), kExtensionLength);
        set_dos_name(i, alias_text(base, numbers.take(base, ext), ext));
    }
}

void assign_dos_names(std::vector<Entry>& entries, const KeptNames* kept) {
    assign_dos_names(
        entries.size(), [&](size_t i) { return std::string_view(entries[i].host_name); },
        [&](size_t i, std::string_view dos_name) { entries[i].dos_name = dos_name; }, kept);
}

}  // namespace platform::dos::detail
