#include "dialogs/emulator.h"

#include "platform/dos/dos.h"
#include "platform/dos/host_exec.h"
#include "rom/tv_format.h"

namespace {

const char kDefaultEmulator[] = "stella";

std::string Emulator_Given;
const char* Emulator_Named = nullptr;  // null: stella along PATH

}  // namespace

void Emulator_At(const char* program, const char* named_by) {
    const bool named = program != nullptr && program[0] != 0;
    Emulator_Given = named ? program : "";
    Emulator_Named = named ? named_by : nullptr;
}

const char* Emulator_Program() { return Emulator_Named != nullptr ? Emulator_Given.c_str() : kDefaultEmulator; }

std::string Emulator_Name() {
    const std::string program = Emulator_Program();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

Try_Plan Try_Plan_For(const rom::Verdict& verdict, const char* shown_name, const char* host_name,
                      const char* host_file) {
    Try_Plan plan;
    if (verdict.console == rom::Console::atari7800) {
        plan.refusal = std::string(shown_name) +
                       " is a 7800 image, and no 7800 emulator in Debian runs without the console's own BIOS: "
                       "try it on the cartridge";
        return plan;
    }
    // The one check of an image before a send; a concern about a 2600 scheme
    // is the cartridge's (no type of the Cart field stands for it), while the
    // emulator takes every scheme it is told.
    if (const auto concern = rom::send_concern(verdict, shown_name); concern && verdict.scheme.empty()) {
        plan.refusal = *concern;
        return plan;
    }
    // The emulator is told a scheme that was found: by the image's bytes, its
    // name or the reference's database. One that only the size chose is the
    // emulator's to choose, with its own database of known images.
    const rom::SchemeRow& row = rom::scheme_row(rom::scheme_named(verdict.scheme));
    // Its -bs takes a 2600 scheme by the name every line shows, and no 7800 one.
    const char* bs = row.console == rom::Console::vcs2600 ? row.name : nullptr;
    if (bs != nullptr && verdict.source != rom::Source::size) {
        plan.args = {"-bs", bs};
    } else if (bs == nullptr || verdict.size_of_no_scheme) {
        plan.note = std::string(shown_name) + ": its scheme cannot be told: " + Emulator_Name() +
                    " starts without -bs and decides";
    }
    const std::string_view format = rom::tv_format(host_name);
    if (!format.empty()) {
        plan.args.emplace_back("-format");
        plan.args.emplace_back(format);
    }
    plan.args.emplace_back(host_file);
    return plan;
}

std::string Emulator_No_Display() {
    if (platform::dos::display_available()) return {};
    return "no display for " + Emulator_Name() + ": set DISPLAY or WAYLAND_DISPLAY (or SDL_VIDEODRIVER)";
}

std::string Emulator_Fault(WORD error, const std::string& words) {
    const std::string name = Emulator_Name();
    if (Emulator_Named == nullptr) {
        if (error == platform::dos::kFileNotFound) {
            return name + " was not found: install it (apt-get install stella) or set TOLVANE_EMULATOR";
        }
        return name + " could not be started: " + words;
    }
    const std::string named = std::string(Emulator_Named) + " names " + Emulator_Given;
    if (error == platform::dos::kFileNotFound) return named + ", which was not found";
    return named + ", which could not be started: " + words;
}

std::string Emulator_Ending(const platform::dos::ExitStatus& ended) {
    const std::string name = Emulator_Name();
    if (ended.how == platform::dos::kEndedBySignal) {
        return name + " was ended by signal " + std::to_string(ended.code) + " (" +
               platform::dos::signal_name(ended.code) + ")";
    }
    if (ended.code != 0) return name + " ended with status " + std::to_string(ended.code);
    return {};
}
