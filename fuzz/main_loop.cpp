// The whole program through the scripted host: any settings file, then keys,
// mouse moves and buttons, pastes and pauses, then the session's termination.
// The program ends, the command tail never passes 126 characters, and the
// settings it saved load back as they were.
//
// Input: the length of the settings file (one byte), its bytes, then the steps.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/mainloop.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "dialogs/emulator.h"
#include "dialogs/selector.h"
#include "fuzz_input.h"
#include "platform/dos/dos.h"
#include "platform/keymap.h"
#include "platform/runtime.h"
#include "scratch_dir.h"
#include "support/fresh.h"

namespace fs = std::filesystem;
namespace keys = platform::keys;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Drive C: with a little of everything the selector shows: directories, a
// name that needs an alias, one DOS cannot show at all, a hidden file.
const fs::path& drive_c() {
    static const fs::path made = [] {
        const fs::path dir = Make_Scratch_Dir("main");
        fs::create_directories(dir / "ROMS" / "2600");
        fs::create_directories(dir / "A very long directory name");
        for (const char* name : {"ROMS/GAME.BIN", "ROMS/Pitfall Adventure.a26", "ROMS/2600/COMBAT.A26",
                                 "\xe4\xb8\xad\xe6\x96\x87.bin", ".hidden", "DUMP.BIN"}) {
            std::ofstream(dir / name) << "rom";
        }
        if (!platform::dos::configure_drives(("C=" + dir.string()).c_str()).ok()) std::abort();
        return dir;
    }();
    return made;
}

// The keys that steer the program, and any key at all.
platform::KeyStroke any_key(FuzzInput& input) {
    static const platform::KeyStroke kKeys[] = {
        keys::Esc, keys::Enter, keys::Tab, keys::Backspace, keys::CtrlBackspace, keys::Up, keys::Down,
        keys::Left, keys::Right, keys::Home, keys::End, keys::PgUp, keys::PgDn, keys::Ins, keys::Del,
        keys::F(1), keys::F(2), keys::F(10), {0, 0x0F}, {0, 0x73}, {0, 0x74},
        keys::for_char('s'), keys::for_char('c'), keys::for_char('r'), keys::for_char('l'),
        keys::for_char('S'), keys::for_char('C'), keys::for_char('0'), keys::for_char('F'),
        keys::for_char('\\'), keys::for_char('.'), keys::for_char('*'), keys::for_char(':'),
        keys::alt('x'), keys::alt('d')};
    if (input.boolean()) return kKeys[input.integer_in<size_t>(0, std::size(kKeys) - 1)];
    const uint8_t ch = input.byte();
    const uint8_t scan = input.byte();
    return {ch, scan};
}

struct Settings {
    BYTE bytes[9];
    std::string bank, address, path;
    bool operator==(const Settings&) const = default;
};

Settings current() {
    return {{BankCol, BankRow, LPT, DevOS1, double_bank, fast_transfert, ReadMode, WriteMode, CommandLine},
            Bank,
            Address,
            Path};
}

void check_tail() {
    if (std::strlen(COMMAND) > Exec_Max_Tail) fail("the command tail passes 126 characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path cfg = drive_c() / "TOLVANE.CFG";
    FuzzInput input(data, size);
    const std::string settings = input.bytes(input.byte());
    std::error_code ignored;
    fs::remove(drive_c() / "TOLVANE.NEW", ignored);
    std::ofstream(cfg, std::ios::binary | std::ios::trunc) << settings;

    platform::scripted::ScriptedHost& host = Fresh_Program();
    platform::dos::reset_drives();
    // T in the selector and t on the main screen start the emulator: one that
    // ends at once, so that a run is never held by a window nobody closes.
    Emulator_At("/bin/true", "the fuzz harness");
    // The script hands keys only to key reads and mouse steps only to mouse
    // reads, where a terminal delivers both at once: a key scripted while a
    // button is held would wait for ever behind a loop that waits for the
    // release. So a key step comes with the buttons up.
    uint8_t held = 0;
    auto keys_next = [&] {
        if (held != 0) host.release();
        held = 0;
    };
    for (int step = 0; step < 200 && input.remaining() > 0; ++step) {
        const int kind = input.integer_in(0, 7);
        if (kind <= 1 || kind == 5 || kind == 7) keys_next();
        switch (kind) {
        case 0:
        case 1: host.key(any_key(input)); break;
        case 2: {  // also beyond the screen's edges
            const int col = input.integer_in(0, 90);
            host.move(col, input.integer_in(0, 30));
            break;
        }
        case 3:
            held = input.integer_in<uint8_t>(0, 7);
            host.buttons(held);
            break;
        case 4: {
            const int col = input.integer_in(0, 79);
            host.click(col, input.integer_in(0, 24));
            held = 0;
            break;
        }
        case 5: host.paste(input.text(100)); break;
        case 6: host.idle(input.integer_in(1, 4)); break;
        default: host.type(input.text(6)); break;
        }
        host.call(check_tail);
    }
    host.call([] { platform::request_termination(); });

    if (Ctrl_Main() != 0) fail("the program ended with a status other than 0");
    check_tail();
    const Settings saved = current();

    // The file it left loads back as the settings were at the save.
    if (!fs::exists(cfg)) fail("no TOLVANE.CFG after the quit");
    if (fs::exists(drive_c() / "TOLVANE.NEW")) fail("TOLVANE.NEW left behind");
    Fresh_Program();
    platform::dos::reset_drives();
    Load_Config();
    if (!(current() == saved)) fail("the saved settings load back otherwise");
    platform::dos::reset();
    return 0;
}
