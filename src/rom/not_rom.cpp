// Files that are no ROM image: the system's own, those whose extension names
// another kind of file, empty ones, ones too large for any scheme, and text.
// Any of them sent to the cartridge would run as a game of noise.
#include <algorithm>
#include <cctype>
#include <string>

#include "rom/rom.h"

namespace rom::detail {
namespace {

struct Kind {
    const char* extension;
    const char* what;
};

// Extensions that say what else a file is. ".BIN", ".ROM" and ".A26" say
// nothing against an image, nor does no extension.
constexpr Kind kOtherKinds[] = {
    {"ASM", "an assembler source"}, {"S", "an assembler source"},  {"H", "a header"},
    {"INC", "an include file"},     {"C", "a C source"},           {"CPP", "a C++ source"},
    {"BAS", "a BASIC source"},      {"78B", "a BASIC source"},     {"LST", "a listing"},
    {"SYM", "a symbol file"},       {"MAP", "a map file"},         {"TXT", "a text"},
    {"MD", "a text"},               {"DOC", "a document"},         {"PDF", "a document"},
    {"NFO", "a text"},              {"DIZ", "a text"},             {"LOG", "a log"},
    {"CFG", "a settings file"},     {"INI", "a settings file"},    {"JSON", "a settings file"},
    {"EXE", "a program"},           {"COM", "a program"},          {"BAT", "a batch file"},
    {"SH", "a script"},             {"PY", "a script"},            {"O", "an object file"},
    {"OBJ", "an object file"},      {"ZIP", "an archive"},         {"GZ", "an archive"},
    {"7Z", "an archive"},           {"PNG", "a picture"},          {"JPG", "a picture"},
    {"GIF", "a picture"},           {"BMP", "a picture"},          {"HTM", "a web page"},
    {"HTML", "a web page"},         {"XML", "a text"},             {"CSV", "a table"},
    {"WAV", "a sound"},             {"MP3", "a sound"},
};

// The system's own files, whatever their case.
constexpr Kind kOwnFiles[] = {
    {"TOLVANE.CFG", "Tolvane's settings file"},
    {"7800CTRL.EXE", "the transfer tool"},
};

std::string upper_base_name(std::string_view file_name) {
    const std::size_t slash = file_name.find_last_of("/\\");
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    std::string out(file_name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool printable(std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r'; }

// Text in lines: nearly every byte printable, and lines of a length people
// write. An image may hold a title or a few tables of letters; not 95% of it.
bool text_in_lines(Bytes bytes) {
    const Bytes head = bytes.first(std::min<std::size_t>(bytes.size(), 64 * K));
    // An image gives itself away within its first bytes: the count stops as
    // soon as more than 5% of the head cannot be text.
    const std::size_t most_unshown = head.size() * 5 / 100;
    std::size_t unshown = 0, lines = 0;
    for (const std::uint8_t b : head) {
        if (!printable(b) && ++unshown > most_unshown) return false;
        lines += b == '\n';
    }
    return lines > 0 && lines * 256 >= head.size();
}

}  // namespace

std::string extension_of(std::string_view file_name) {
    const std::string base = upper_base_name(file_name);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    return base.substr(dot + 1);
}

std::string not_rom_by_name(std::string_view file_name) {
    const std::string base = upper_base_name(file_name);
    for (const Kind& own : kOwnFiles)
        if (base == own.extension) return std::string("it is ") + own.what;
    const std::string ext = extension_of(file_name);
    for (const Kind& kind : kOtherKinds)
        if (ext == kind.extension) return "its extension ." + ext + " says it is " + kind.what;
    return "";
}

std::string too_large_reason(std::size_t size) {
    return "its " + grouped(size) + " bytes are more than any scheme takes";
}

std::string not_rom_by_content(Bytes bytes, bool may_be_7800) {
    if (bytes.empty()) return "it is empty";
    // A headerless SuperGame image runs to 1024K, past the banked 2600 schemes.
    if (bytes.size() > kLargest2600 && scheme_2600(bytes).scheme == Scheme::none &&
        !(may_be_7800 && headerless_7800(bytes)))
        return too_large_reason(bytes.size());
    if (text_in_lines(bytes)) return "it is text in lines";
    return "";
}

}  // namespace rom::detail
