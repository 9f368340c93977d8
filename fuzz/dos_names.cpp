// Host names as DOS shows them: whatever a directory holds, every DOS name is
// a valid 8.3 name, no two are the same, an alias differs from every other
// name even without case and keeps what it can of the extension, and masks
// match names field by field.
//
// Input: up to 40 host names (any bytes but '/' and NUL), then masks.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "platform/cp437.h"
#include "platform/dos/internal.h"

namespace detail = platform::dos::detail;

namespace {

[[noreturn]] void fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, name.c_str());
    std::abort();
}

std::string upper(const std::string& name) {
    std::string out = name;
    for (char& c : out) c = static_cast<char>(detail::upcase(static_cast<uint8_t>(c)));
    return out;
}

std::string lower_ascii(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// What an alias keeps of a host name's extension, whatever its base becomes:
// the last extension (leading dots start none), its characters that code
// page 437 has and DOS allows, in upper case, three at most.
std::string kept_extension(const std::string& host) {
    const size_t first = host.find_first_not_of('.');
    const size_t dot = host.rfind('.');
    if (first == std::string::npos || dot == std::string::npos || dot < first) return {};
    std::string_view extension = std::string_view(host).substr(dot + 1);
    std::string kept;
    while (!extension.empty() && kept.size() < 3) {
        char32_t c = 0;
        const int length = platform::cp437::decode_utf8(extension, c);
        if (length == 0) break;
        const int code = c == U'\uFFFD' ? -1 : platform::cp437::from_unicode(c);
        if (code >= 0 && detail::allowed_in_name(static_cast<uint8_t>(code))) {
            kept += static_cast<char>(detail::upcase(static_cast<uint8_t>(code)));
        }
        extension.remove_prefix(static_cast<size_t>(length));
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    std::set<std::string> unique;
    const int count = input.integer_in(0, 40);
    for (int i = 0; i < count && input.remaining() > 0; ++i) {
        std::string name = input.text(64);
        for (char& c : name) {
            if (c == '/' || c == '\0') c = '_';
        }
        if (name.empty() || name == "." || name == "..") continue;
        unique.insert(name);
    }
    // As a directory scan hands them over: one entry per host name, sorted.
    std::vector<detail::Entry> entries;
    for (const std::string& name : unique) {
        detail::Entry entry;
        entry.host_name = name;
        entries.push_back(entry);
    }
    detail::assign_dos_names(entries);

    std::set<std::string> exact;
    std::set<std::string> aliases_upper;
    std::set<std::string> names_upper;
    size_t alias_count = 0;
    for (const detail::Entry& entry : entries) {
        const std::string& dos_name = entry.dos_name;
        if (!detail::is_valid_83(dos_name)) fail("not a valid 8.3 name", dos_name);
        if (!exact.insert(dos_name).second) fail("two entries share a DOS name", dos_name);
        std::string own;
        const bool is_alias = !(detail::host_to_cp437(entry.host_name, own) && own == dos_name);
        (is_alias ? aliases_upper : names_upper).insert(upper(dos_name));
        if (is_alias) ++alias_count;
        if (is_alias && upper(dos_name) != dos_name) fail("an alias in lower case", dos_name);
        if (is_alias) {
            const size_t dot = dos_name.find('.');
            const std::string extension = dot == std::string::npos ? "" : dos_name.substr(dot + 1);
            if (extension != kept_extension(entry.host_name)) fail("an alias lost its extension", entry.host_name);
        }

        // Masks: a name matches itself in any case, and the wildcards match everything.
        if (!detail::mask_matches(dos_name, dos_name)) fail("a name does not match itself", dos_name);
        if (!detail::mask_matches(lower_ascii(dos_name), dos_name)) fail("a name does not match in lower case", dos_name);
        for (const char* all : {"*.*", "????????.???", "*.???", "????????.*"}) {
            if (!detail::mask_matches(all, dos_name)) fail("a wildcard mask does not match", dos_name);
        }
    }
    for (const std::string& alias : aliases_upper) {
        if (names_upper.count(alias)) fail("an alias is another entry's name without case", alias);
    }
    if (aliases_upper.size() != alias_count) fail("two aliases are the same without case", entries.front().host_name);

    // Any mask against any of the names, and against the names themselves as masks.
    while (input.remaining() > 0) {
        const std::string mask = input.text(16);
        for (const detail::Entry& entry : entries) detail::mask_matches(mask, entry.dos_name);
        detail::mask_matches(mask, mask);
        detail::is_valid_83(mask);
    }
    return 0;
}
