#include "rom/known_images.h"

#include <algorithm>
#include <array>

namespace rom {
namespace {

// The fields a line is cut into, each a view into the listing.
constexpr std::size_t kMostFields = 64;
using Fields = std::array<std::string_view, kMostFields>;

// The first `most` fields of a line; the rest are never looked at.
std::size_t split(std::string_view line, Fields& fields, std::size_t most = kMostFields) {
    std::size_t count = 0;
    while (count < most) {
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
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string_view field(const Fields& fields, std::size_t count, std::size_t at) {
    return at < count ? fields[at] : std::string_view();
}

// The next line of `rest`, without its line break; `rest` goes past it.
std::string_view next_line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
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

KnownImages KnownImages::parse(std::string listing) {
    KnownImages known;
    known.listing_ = std::make_unique<const std::string>(std::move(listing));
    std::string_view rest = *known.listing_;
    Fields fields;
    Columns columns;
    while (!rest.empty() && columns.md5 == kMostFields) {
        const std::string_view line = next_line(rest);
        columns = columns_of(fields, split(line, fields));
    }
    if (columns.md5 == kMostFields) return known;
    known.name_ = columns.name;
    known.maker_ = columns.maker;
    known.type_ = columns.type;
    for (const std::size_t at : {columns.md5, columns.name, columns.maker, columns.type})
        if (at < kMostFields) known.fields_ = std::max(known.fields_, at + 1);
    // Only each line's md5 is cut out now; its other fields wait until it is found.
    while (!rest.empty()) {
        const std::string_view line = next_line(rest);
        const std::string_view md5 = field(fields, split(line, fields, columns.md5 + 1), columns.md5);
        if (is_md5(md5)) known.lines_.push_back({md5, line});
    }
    // The emulator lists them by md5 already; sorting keeps the first of two alike.
    const auto by_md5 = [](const Line& a, const Line& b) { return a.md5 < b.md5; };
    if (!std::is_sorted(known.lines_.begin(), known.lines_.end(), by_md5))
        std::stable_sort(known.lines_.begin(), known.lines_.end(), by_md5);
    known.found_.resize(known.lines_.size());
    return known;
}

const KnownImage* KnownImages::find(std::string_view md5) const {
    const auto it = std::lower_bound(lines_.begin(), lines_.end(), md5,
                                     [](const Line& line, std::string_view key) { return line.md5 < key; });
    if (it == lines_.end() || it->md5 != md5) return nullptr;
    std::unique_ptr<KnownImage>& image = found_[static_cast<std::size_t>(it - lines_.begin())];
    if (image) return image.get();
    Fields fields;
    const std::size_t count = split(it->text, fields, fields_);
    image = std::make_unique<KnownImage>();
    image->name = field(fields, count, name_);
    image->maker = field(fields, count, maker_);
    const Scheme scheme = scheme_named(field(fields, count, type_));
    image->scheme = scheme_row(scheme).console == Console::vcs2600 ? scheme : Scheme::none;
    return image.get();
}

}  // namespace rom
