// The settings loader: any TOLVANE.CFG loads with every setting in its range,
// and loading, saving and loading again gives the same settings and the same
// bytes as the first save.
//
// Input: the file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/settings.h"
#include "dialogs/selector.h"
#include "platform/dos/dos.h"
#include "scratch_dir.h"
#include "support/fresh.h"
#include "system/strings.h"

namespace fs = std::filesystem;

namespace {

// The abort is what makes a broken rule count as a crash, so the fuzzer keeps the input that
// caused it.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

const fs::path& drive_c() {
    // Built on the first call and reused by every later run in the process, so drive C stays the
    // same directory throughout.
    static const fs::path made = [] {
        const fs::path dir = Make_Scratch_Dir("settings");
        if (!platform::dos::configure_drives(("C=" + dir.string()).c_str()).ok()) std::abort();
        return dir;
    }();
    return made;
}

std::string read_file(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, which the length check after the
    // first save rejects.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a load opens it.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

bool hex_text(const char* text, size_t most) {
    const size_t length = std::strlen(text);
    return length <= most && Check_Hex_String(text) == 1;
}

void check_in_range() {
    // Two columns by ten rows: entry row * 2 + column runs from 0 to 19.
    if (BankCol > 1 || BankRow > 9) fail("the selection is outside the table");
    if (LPT < 1 || LPT > 3) fail("LPT outside 1 to 3");
    for (BYTE flag : {DevOS1, double_bank, fast_transfert, ReadMode, WriteMode, CommandLine}) {
        if (flag > 1) fail("an option other than 0 or 1");
    }
    if (!hex_text(Bank, 2)) fail("Bank is not up to two hexadecimal digits");
    if (!hex_text(Address, 4)) fail("Address is not up to four hexadecimal digits");
    if (std::strlen(Path) > 80) fail("Path is longer than a STRING holds");
}

// The texts are copied into strings, so a snapshot keeps its values when the next load overwrites
// the globals.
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

// A freshly started program that loads the file as it finds it.
Settings load(const std::string& file) {
    const fs::path cfg = drive_c() / "TOLVANE.CFG";
    write_file(cfg, file);
    // The restart comes before the load, so values left from the previous load cannot pass for
    // loaded ones.
    Fresh_Program();
    platform::dos::reset_drives();
    Load_Config();
    check_in_range();
    return current();
}

std::string save() {
    const fs::path cfg = drive_c() / "TOLVANE.CFG";
    std::error_code ignored;
    // With the old file gone, a save that writes nothing cannot pass off the loaded input as its
    // result.
    fs::remove(cfg, ignored);
    Save_Config();
    platform::dos::reset();
    if (fs::exists(drive_c() / "TOLVANE.NEW")) fail("the save left TOLVANE.NEW behind");
    return read_file(cfg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    drive_c();
    const Settings first = load(std::string(reinterpret_cast<const char*>(data), size));
    const std::string saved = save();
    // Twelve bytes plus the three texts: Bank "1F", Address "F000" and Path "C:\*.*" make 12 + 2 +
    // 4 + 6 = 24.
    if (saved.size() != 12 + first.bank.size() + first.address.size() + first.path.size()) {
        fail("the saved file does not have the layout's length");
    }
    const Settings second = load(saved);
    if (!(second == first)) fail("the saved settings load back otherwise");
    // This saves the state the second load left, so it must follow that load.
    if (save() != saved) fail("the second save differs from the first");
    return 0;
}
