#include "app/cli/json_path.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/cp437.h"

void Cli_Json_Host_Path(nlohmann::json& object, const char* key, const char* host_path) {
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    bool whole = true;
    for (std::string_view rest = host_path; !rest.empty();) {
        char32_t c = 0;
        const int length = platform::cp437::decode_utf8(rest, c);
        // 0: a character cut short at the end; 1 with U+FFFD: a byte of none.
        if (length == 0 || (length == 1 && static_cast<unsigned char>(rest[0]) >= 0x80)) {
            shown += "\xEF\xBF\xBD";
            whole = false;
            rest.remove_prefix(1);
            continue;
        }
        shown.append(rest.substr(0, static_cast<size_t>(length)));
        rest.remove_prefix(static_cast<size_t>(length));
    }
    object[key] = shown;
    if (whole) return;
    std::string bytes;
    for (const char* p = host_path; *p != 0; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        bytes += kHex[byte >> 4];
        bytes += kHex[byte & 0x0F];
    }
    object[std::string(key) + "_bytes"] = bytes;
}
