#include "rom/known_images.h"

#include <array>
#include <cctype>

namespace rom {
namespace {

// The fields a line is cut into, each a view into the listing.
constexpr std::size_t kMostFields = 64;
using Fields = std::array<std::string_view, kMostFields>;

std::size_t split(std::string_view line, Fields& fields) {
    std::size_t count = 0;
    while (count < kMostFields) {
        const std::size_t bar = line.find('|');
        fields[count++] = line.substr(0, bar);
        if (bar == std::string_view::npos) break;
        line.remove_prefix(bar + 1);
    }
    return count;
}

// Where each field the database is read for stands in a line.
struct Columns {
    std::size_t md5 = kMostFields, name = kMostFields, maker = kMostFields, type = kMostFields;
};

Columns columns_of(const Fields& heading, std::size_t count) {
    Columns c;
    for (std::size_t i = 0; i < count; ++i) {
        if (heading[i] == "Cart_MD5") c.md5 = i;
        else if (heading[i] == "Cart_Name") c.name = i;
        else if (heading[i] == "Cart_Manufacturer") c.maker = i;
        else if (heading[i] == "Cart_Type") c.type = i;
    }
    return c;
}

bool is_md5(std::string_view s) {
    if (s.size() != 32) return false;
    for (const char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string_view field(const Fields& fields, std::size_t count, std::size_t at) {
    return at < count ? fields[at] : std::string_view();
}

}  // namespace

bool KnownImages::is_listing(std::string_view text) {
    for (std::size_t at = text.find("Cart_MD5"); at != std::string_view::npos; at = text.find("Cart_MD5", at + 1)) {
        const bool starts_field = at == 0 || text[at - 1] == '|' || text[at - 1] == '\n';
        const std::size_t after = at + 8;
        const bool ends_field = after == text.size() || text[after] == '|' || text[after] == '\n' || text[after] == '\r';
        if (starts_field && ends_field) return true;
    }
    return false;
}

KnownImages KnownImages::parse(std::string_view listing) {
    KnownImages known;
    Columns columns;
    bool heading_seen = false;
    Fields fields;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t count = split(line, fields);
        if (!heading_seen) {
            columns = columns_of(fields, count);
            heading_seen = columns.md5 < kMostFields;
            continue;
        }
        const std::string_view md5 = field(fields, count, columns.md5);
        if (!is_md5(md5)) continue;
        KnownImage& image = known.images_[std::string(md5)];
        image.name = field(fields, count, columns.name);
        image.maker = field(fields, count, columns.maker);
        const Scheme scheme = scheme_named(field(fields, count, columns.type));
        image.scheme = scheme_row(scheme).console == Console::vcs2600 ? scheme : Scheme::none;
    }
    return known;
}

const KnownImage* KnownImages::find(std::string_view md5) const {
    const auto it = images_.find(std::string(md5));
    return it == images_.end() ? nullptr : &it->second;
}

}  // namespace rom
