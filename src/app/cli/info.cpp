// tolvane info [--json] FILE...: what each ROM image is, as Send File will
// judge it against the chosen type, with the digests the field quotes.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/json_path.h"
#include "app/cli/report.h"
#include "dialogs/romfile.h"
#include "rom/cart_types.h"
#include "rom/rom.h"
#include "system/drives.h"
#include "system/strings.h"

namespace {

// Reads the file through its DOS path; why not, or null when it was read.
const char* Info_Read(const char* host_file, Image& info) {
    // A FIFO or a device is named by what it is, whether or not a drive holds it.
    static STRING why;
    STRING kind;
    Disk_Host_Kind(kind, host_file);
    if (kind[0] != 0) {
        Str_Copy(why, ": is ");
        Str_Add(why, {kind, ", not a file", nullptr});
        return why;
    }
    // A directory within a STRING, a backslash and an 8.3 name.
    char dos_path[96];
    switch (Disk_Dos_Path(dos_path, sizeof dos_path, host_file)) {
    case Disk_Path_Named:
        info = Read_Image(dos_path);
        if (info.result == Image_File) return nullptr;
        Image_Fault(why, info);
        return why;
    case Disk_Path_On_No_Drive: return ": on no drive";
    case Disk_Path_No_Directory:
    case Disk_Path_No_Dos_Name: return ": no such file";
    default: return ": its DOS directory is longer than 80 characters";
    }
}

nlohmann::json Or_Null(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

void Info_Print_Json(const char* host_file, const Image& info) {
    const rom::Verdict& v = info.verdict;
    nlohmann::json j;
    Cli_Json_Host_Path(j, "path", host_file);
    j["size"] = info.size;
    j["md5"] = std::string(info.md5);
    j["crc32"] = std::string(info.crc32);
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
    Line("size", rom::grouped(info.size) + " bytes");
    Line("md5", std::string(info.md5));
    Line("crc32", std::string(info.crc32));
    Line("console", v.console == rom::Console::unknown ? "unknown" : std::string(rom::console_name(v.console)));
    Line("scheme", v.scheme.empty() ? "unknown" : v.scheme + (v.superchip ? " (SuperChip RAM)" : ""));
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
