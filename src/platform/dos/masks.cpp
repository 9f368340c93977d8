// DOS masks ("*.A78", "GAME????.BIN") matched field by field, as DOS matches them.
#include <algorithm>

#include "platform/dos/internal.h"

namespace platform::dos::detail {

namespace {

// Fills the 11-character FCB form DOS matches names in: the name field padded
// to 8, the extension field to 3; "*" in a mask fills the rest of its field with "?".
void fcb_form(std::string_view name, char (&fields)[11]) {
    std::fill(std::begin(fields), std::end(fields), ' ');
    if (name == "." || name == "..") {
        for (size_t i = 0; i < name.size(); ++i) fields[i] = '.';
        return;
    }
    size_t position = 0;
    auto fill = [&](size_t offset, size_t width) {
        size_t written = 0;
        while (position < name.size() && name[position] != '.') {
            const char c = name[position++];
            if (written >= width) continue;
            if (c == '*') {
                while (written < width) fields[offset + written++] = '?';
            } else {
                fields[offset + written++] = c;
            }
        }
    };
    fill(0, kBaseLength);
    if (position < name.size() && name[position] == '.') {
        ++position;
        fill(kBaseLength, kExtensionLength);
    }
}

}  // namespace

bool mask_matches_all(std::string_view mask) {
    char fields[11];
    fcb_form(mask, fields);
    return std::all_of(std::begin(fields), std::end(fields), [](char c) { return c == '?'; });
}

bool mask_matches(std::string_view mask, std::string_view name) {
    char mask_fields[11];
    char name_fields[11];
    fcb_form(mask, mask_fields);
    fcb_form(name, name_fields);
    for (int i = 0; i < 11; ++i) {
        if (mask_fields[i] == '?') continue;
        if (upcase(static_cast<uint8_t>(mask_fields[i])) != upcase(static_cast<uint8_t>(name_fields[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace platform::dos::detail
