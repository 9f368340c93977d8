// Makes the demo workspace that `make run` starts Tolvane in:
//
//   demo_workspace DIR CART_PROGRAM
//
// DIR/7800CTRL.EXE  a link to the virtual cartridge (relative, so that the
//                   build folder may move), always the one just built
// DIR/ROMS/         a few ROM images of 2 KB to 128 KB, named as people name
//                   their files; their bytes are generated here and are nobody's game
// DIR/TOLVANE.CFG   the file selector opening in C:\ROMS, the command line shown
//
// Only what is missing is made: a workspace the user has changed stays as it is.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

struct DemoRom {
    const char* name;
    size_t size;
    bool vcs;  // a 2600 image ends in its reset and break vectors, a 7800 one in
               // the bytes the console checks before it starts a cartridge
};

constexpr DemoRom kRoms[] = {
    {"Star Drift (2K demo).a26", 2 * 1024, true},
    {"river run v0.3.bin", 4 * 1024, true},
    {"Bank Test F8 - 8K.A26", 8 * 1024, true},
    {"Cave Crawler (F6, 16K) [homebrew].a26", 16 * 1024, true},
    {"My 7800 Game - final FINAL.bin", 32 * 1024, false},
    {"Super Tile Quest 128K (7800).BIN", 128 * 1024, false},
};

// Bytes that differ from image to image and from place to place, so that a
// dump in the wrong size or from the wrong offset shows.
std::string rom_bytes(const DemoRom& rom) {
    std::string bytes(rom.size, '\0');
    uint32_t state = 2166136261u;
    for (const char* c = rom.name; *c; ++c) state = (state ^ static_cast<uint8_t>(*c)) * 16777619u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    const std::string banner = std::string("Tolvane demo ROM, generated: ") + rom.name;
    bytes.replace(0, banner.size(), banner);
    if (rom.vcs) bytes.replace(rom.size - 4, 4, std::string("\x00\xF0\x00\xF0", 4));
    else bytes.replace(rom.size - 8, 8, std::string("\xFF\xF7\x00\x80\x00\x80\x00\x80", 8));
    return bytes;
}

// The settings file in its byte layout: every setting at its default but the
// file selector's directory, C:\ROMS, and the command line, shown.
std::string demo_settings() {
    std::string cfg("\x01\x09\x01\x00\x00\x01\x00\x00", 8);
    cfg += "00\r";
    cfg += "F000\r";
    cfg += "C:\\ROMS\\*.*\r";
    cfg += '\x01';
    return cfg;
}

bool write_new(const fs::path& path, const std::string& bytes) {
    if (fs::exists(path)) return true;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) {
        std::fprintf(stderr, "demo_workspace: %s cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: demo_workspace DIR CART_PROGRAM\n");
        return 2;
    }
    const fs::path dir = fs::absolute(argv[1]);
    const fs::path cart = fs::absolute(argv[2]);
    std::error_code error;
    fs::create_directories(dir / "ROMS", error);
    if (error) {
        std::fprintf(stderr, "demo_workspace: %s: %s\n", (dir / "ROMS").c_str(), error.message().c_str());
        return 1;
    }
    const fs::path tool = dir / "7800CTRL.EXE";
    if (!fs::exists(fs::symlink_status(tool))) {
        fs::create_symlink(fs::relative(cart, dir), tool, error);
        if (error) {
            std::fprintf(stderr, "demo_workspace: %s: %s\n", tool.c_str(), error.message().c_str());
            return 1;
        }
    }
    bool written = true;
    for (const DemoRom& rom : kRoms) written = write_new(dir / "ROMS" / rom.name, rom_bytes(rom)) && written;
    written = write_new(dir / "TOLVANE.CFG", demo_settings()) && written;
    return written ? 0 : 1;
}
