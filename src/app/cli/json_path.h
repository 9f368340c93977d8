// A host path in a JSON object, kept reversible: a host name is bytes and
// need not be UTF-8, which JSON text must be.
#pragma once

#include <nlohmann/json_fwd.hpp>

// Sets object[key] to the path as UTF-8, each byte that is no part of a whole
// UTF-8 character shown as U+FFFD. When there was such a byte, object[key +
// "_bytes"] holds every byte of the path as two lower-case hexadecimal digits:
// then that field, not object[key], names the file.
void Cli_Json_Host_Path(nlohmann::json& object, const char* key, const char* host_path);
