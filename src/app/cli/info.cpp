// tolvane info [--json] FILE...: what each ROM image is, as Send File will
// judge it against the chosen type, with the digests the field quotes and
// what the reference's database knows of it. Each file read has a row, in
// the order named; a name that could not be read has a line on standard
// error instead, and the status 1.
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/json_path.h"
#include "app/cli/report.h"
#include "dialogs/known_images.h"
#include "dialogs/romfile.h"
#include "rom/cart_types.h"
#include "rom/rom.h"
#include "system/strings.h"

namespace {

// Reads the file by its host path, on a drive or not; why not, or null when
// it has a row: every file read, and every file too large to read whole.
const char* Info_Read(const char* host_file, Image& info) {
    static STRING why;
    info = Read_Host_Image(host_file);
    if (info.result == Image_File || info.result == Image_Too_Large) return nullptr;
    Image_Fault(why, info);
    return why;
}

// A file that grew past the limit while it was read has no size to tell;
// one too large to read whole has the host's, which may be past 4 GB, and no
// digests.
bool Info_Size_Known(const Image& info) { return info.result == Image_File || info.size != 0; }
std::uint64_t Info_Size(const Image& info) { return info.result == Image_Too_Large ? info.verdict.size : info.size; }

nlohmann::json Or_Null(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

void Info_Print_Json(const char* host_file, const Image& info) {
    const rom::Verdict& v = info.verdict;
    nlohmann::json j;
    Cli_Json_Host_Path(j, "path", host_file);
    j["size"] = Info_Size_Known(info) ? nlohmann::json(Info_Size(info)) : nlohmann::json();
    j["md5"] = Or_Null(info.md5);
    j["crc32"] = Or_Null(info.crc32);
    j["title"] = Or_Null(v.title);
    j["maker"] = Or_Null(v.maker);
    j["console"] = Or_Null(std::string(rom::console_name(v.console)));
    j["scheme"] = Or_Null(v.scheme);
    j["type"] = Or_Null(v.type);
    j["superchip"] = v.superchip;
    if (v.header) {
        const rom::Header& h = *v.header;
        j["header"] = {{"version", h.version},
                       {"title", h.title},
                       {"rom_size", h.rom_size},
                       {"mapper", Or_Null(h.scheme)},
                       {"bankset", h.bankset},
                       {"pokey", Or_Null(h.pokey)},
                       {"tv", rom::tv_name(h.tv)},
                       {"controllers", {rom::controller_name(h.controllers[0]), rom::controller_name(h.controllers[1])}},
                       {"save", rom::save_name(h.save)},
                       {"flags", h.flags}};
    } else {
        j["header"] = nullptr;
    }
    // Never true: a signature present is not verified. False when it is absent.
    j["signed"] = v.signature == rom::Signature::absent ? nlohmann::json(false) : nlohmann::json();
    j["signature"] = Or_Null(std::string(rom::signature_name(v.signature)));
    j["source"] = rom::source_name(v.source);
    j["decided_by_size"] = v.source == rom::Source::size;
    j["rom"] = v.not_rom.empty();
    j["not_rom"] = Or_Null(v.not_rom);
    j["warnings"] = v.warnings;
    // A host name need not be UTF-8: what is not comes out as U+FFFD, never as a throw.
    std::puts(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

// A title comes from the image's own bytes and a name from the host: their
// control bytes are shown, not sent to the terminal.
void Line(const char* name, const std::string& value) {
    std::printf("  %-12s", name);
    Cli_Print_Shown(stdout, value.c_str());
    std::fputs("\n", stdout);
}

void Info_Print_Lines(const char* host_file, const Image& info) {
    const rom::Verdict& v = info.verdict;
    Cli_Print_Shown(stdout, host_file);
    std::fputs("\n", stdout);
    const auto size = Info_Size(info);
    Line("size", Info_Size_Known(info) ? rom::grouped(size) + (size == 1 ? " byte" : " bytes") : std::string("more than any ROM image"));
    if (info.md5[0] != 0) Line("md5", std::string(info.md5));
    if (info.crc32[0] != 0) Line("crc32", std::string(info.crc32));
    if (!v.title.empty()) {
        Line("known as", v.title);
        if (!v.maker.empty()) Line("maker", v.maker);
    } else if (!Known_Images_Found()) {
        Line("database", std::string("none was found: ") + Known_Images_Missing());
    }
    Line("console", v.console == rom::Console::unknown ? "unknown" : std::string(rom::console_name(v.console)));
    Line("scheme", v.scheme.empty() ? "unknown"
                                    : v.scheme + (v.superchip ? " (SuperChip RAM)" : "") + (v.bankset ? " (bankset)" : ""));
    const rom::CartType* type = rom::cart_type(v.type);
    Line("type", type == nullptr ? "none" : v.type + " " + type->label);
    if (!v.not_rom.empty()) Line("not a ROM", v.not_rom);
    Line("decided by", std::string(rom::source_name(v.source)));
    if (v.header) {
        const rom::Header& h = *v.header;
        Line("header", "version " + std::to_string(h.version) + ", " + rom::grouped(h.rom_size) + " bytes");
        Line("title", h.title);
        Line("mapper", (h.scheme.empty() ? std::string("unknown") : h.scheme) + (h.bankset ? ", bankset" : ""));
        Line("pokey", h.pokey.empty() ? "none" : h.pokey);
        Line("tv", std::string(rom::tv_name(h.tv)));
        Line("controllers", rom::controller_name(h.controllers[0]) + ", " + rom::controller_name(h.controllers[1]));
        Line("save", rom::save_name(h.save));
        for (const std::string& flag : h.flags) Line("cart needs", flag);
    }
    if (v.signature != rom::Signature::none) Line("signature", std::string(rom::signature_name(v.signature)));
    for (const std::string& warning : v.warnings) Line("warning", warning);
}

}  // namespace

int Cli_Info(const char* file) {
    Image info;
    if (const char* why = Info_Read(file, info)) return Cli_Failure(file, why);
    if (Cli_Json) {
        Info_Print_Json(file, info);
    } else {
        // A blank line between files, as between paragraphs.
        if (file != Cli_Operand) std::puts("");
        Info_Print_Lines(file, info);
    }
    return 0;
}
