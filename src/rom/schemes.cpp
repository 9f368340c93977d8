#include "rom/schemes.h"

namespace rom {

std::span<const SchemeRow> schemes() { return std::span<const SchemeRow>(scheme_table::kRows).subspan(1); }

Scheme scheme_named(std::string_view name) {
    if (name.empty()) return Scheme::none;
    for (const SchemeRow& row : schemes())
        if (name == row.name) return row.scheme;
    return Scheme::none;
}

Scheme scheme_of_extension(std::string_view upper_ext) {
    if (upper_ext.empty()) return Scheme::none;
    for (const SchemeRow& row : schemes())
        for (const char* ext : row.extensions)
            if (ext != nullptr && upper_ext == ext) return row.scheme;
    return Scheme::none;
}

}  // namespace rom
