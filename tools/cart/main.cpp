// tolvane-cart: a development cartridge kept in a file, for trying Tolvane
// without the hardware. Started as 7800CTRL.EXE with the transfer tail, it
// behaves as the transfer tool would:
//
//   -f -tSEND C:\ROMS\GAME.BIN   copies the ROM into CARTRIDGE.BIN (and notes
//                                the send's options in CARTRIDGE.TXT): what
//                                the console reads, an A78 header left out
//   -f -t26F6 C:\DUMP.BIN        writes the cartridge's bytes into the file, in
//                                the size of the type (TEST: the size sent)
//
// The file is TOLVANE_FILE when that is set, else the DOS path through the
// drive map (TOLVANE_DRIVES, or C: the current directory), by Tolvane's own
// name rules. TOLVANE_CART_SPEED is the normal pace in KB per second (16;
// -f goes three times as fast; 0 makes every transfer instant).
// Exit status: 0 done, 1 the transfer was refused or failed, 2 a bad tail.
// It writes nothing but the cartridge in its current directory and the file
// of a dump.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "cartridge.h"
#include "files.h"
#include "platform/digest.h"
#include "platform/dos/dos.h"
#include "rom/rom.h"
#include "tail.h"
#include "types.h"

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kBadTail = 2;
constexpr double kNormalKilobytesPerSecond = 16;  // 32 KB in two seconds
constexpr double kFastFactor = 3;

using platform::dos::printable;

std::string g_name = "tolvane-cart";  // as started: 7800CTRL.EXE in a workspace

int complain(int status, const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", printable(g_name).c_str(), printable(line).c_str());
    return status;
}

// The codes of the grid's column, as the grid reads them.
std::string column_codes(int col) {
    std::string codes;
    for (int row = 0; row < 10; ++row)
        if (const cart::CartType* type = rom::cart_type_at(col, row))
            codes += (codes.empty() ? "" : " ") + std::string(type->code);
    return codes;
}

void usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: %s [-l2|-l3] [-f] [-d] [-nHH -wHHHH | -wHHHH] -tCODE PATH\n"
                 "A development cartridge kept in CARTRIDGE.BIN in the current directory.\n"
                 "  -tSEND PATH   send the ROM image PATH into the cartridge (-d, -wHHHH allowed)\n"
                 "  -tCODE PATH   dump the cartridge into PATH in the size of type CODE\n"
                 "                (%s\n"
                 "                 %s)\n"
                 "  -nHH -wHHHH   dump from bank HH (4 KB each), at address HHHH in its window\n"
                 "  -f            fast transfer     -l2, -l3   the port (LPT1 by default)\n"
                 "PATH is a DOS path; TOLVANE_FILE, when set, names the host file instead.\n"
                 "TOLVANE_CART_SPEED: KB per second at normal speed (16), 0 for instant.\n"
                 "Exit status: 0 done, 1 refused or failed, 2 a bad command tail.\n",
                 printable(g_name).c_str(), column_codes(0).c_str(), column_codes(1).c_str());
}

// KB per second at normal speed; false for a value that is no number.
bool read_speed(double& kilobytes_per_second) {
    kilobytes_per_second = kNormalKilobytesPerSecond;
    const char* text = std::getenv("TOLVANE_CART_SPEED");
    if (text == nullptr || text[0] == '\0') return true;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || value > 1000000) return false;
    kilobytes_per_second = static_cast<double>(value);
    return true;
}

// The host file the tail's path names: TOLVANE_FILE, or the path through the
// drive map. A dump may name a file yet to be made, in a directory that is.
bool find_host_file(const cart::Tail& tail, std::string& host_path, std::string& problem) {
    if (const char* file = std::getenv("TOLVANE_FILE"); file != nullptr && file[0] != '\0') {
        host_path = file;
        return true;
    }
    if (const platform::dos::Outcome drives = platform::dos::configure_drives(std::getenv("TOLVANE_DRIVES"));
        !drives.ok()) {
        problem = "TOLVANE_DRIVES: " + drives.words;
        return false;
    }
    const uint16_t result = platform::dos::resolve(tail.path.c_str(), host_path);
    if (result == 0 || (result == 2 && !tail.send())) return true;
    problem = tail.path + (result == 2 ? ": no such file" : ": no such drive or directory");
    return false;
}

void print_header(const cart::Tail& tail, double kilobytes_per_second) {
    std::printf("Tolvane virtual cartridge: %s in the current directory\n", cart::kCartridgeFile);
    std::printf("Port:   LPT%d\n", tail.port);
    if (kilobytes_per_second <= 0) {
        std::printf("Speed:  %s, instant\n", tail.fast ? "fast" : "normal");
    } else {
        std::printf("Speed:  %s, %.0f KB/s\n", tail.fast ? "fast" : "normal",
                    kilobytes_per_second * (tail.fast ? kFastFactor : 1));
    }
}

// For tests of what reaches the cartridge: with TOLVANE_CART_STORE_LOG set,
// each image stored is one line there, its MD5 and its size.
void note_stored_image(std::span<const uint8_t> rom) {
    const char* log = std::getenv("TOLVANE_CART_STORE_LOG");
    if (log == nullptr || log[0] == '\0') return;
    platform::Digest digest;
    digest.add(rom.data(), rom.size());
    std::ofstream(log, std::ios::app) << digest.md5_hex() << ' ' << rom.size() << '\n';
}

int send(const cart::Tail& tail, const std::string& host_path, double bytes_per_second) {
    cart::Bytes file;
    mode_t mode = 0;
    std::string problem;
    if (!cart::read_regular_file(host_path, cart::kLargestCartridge + rom::kA78HeaderBytes, file, mode, problem)) {
        return complain(kRefused, tail.path + ": " + problem + ": nothing was sent");
    }
    if (file.empty()) return complain(kRefused, tail.path + " is empty: nothing was sent");
    // The cartridge holds what the console reads: an A78 file's header stays behind.
    const std::span<const uint8_t> rom = rom::cartridge_data(file);
    const bool header = rom.size() != file.size();
    if (rom.empty()) return complain(kRefused, tail.path + " holds nothing after its A78 header: nothing was sent");
    if (rom.size() > cart::kLargestCartridge) {
        return complain(kRefused, tail.path + " is larger than the largest cartridge (" +
                                      std::to_string(cart::kLargestCartridge) + " bytes, 78S9): nothing was sent");
    }
    char address[8] = "auto";
    if (tail.has_address) std::snprintf(address, sizeof address, "%04X", tail.address);
    std::printf("Type:   SEND, write address %s%s\n", address, tail.double_write ? ", double write" : "");
    std::printf("File:   %s, %zu bytes%s\n", printable(tail.path).c_str(), rom.size(),
                header ? " after its A78 header" : "");
    std::fflush(stdout);
    cart::show_progress(stdout, "Sending", rom.size(), bytes_per_second);
    const std::string_view bytes(reinterpret_cast<const char*>(rom.data()), rom.size());
    const std::string record = cart::send_record(tail, rom.size(), printable(host_path)) + cart::digest_line(bytes);
    const cart::CartridgeTurn turn;
    if (!cart::store_cartridge(bytes, mode, record, problem)) {
        return complain(kRefused, std::string("the cartridge cannot be written: ") + problem);
    }
    note_stored_image(rom);
    std::printf("Done.\n");
    return kDone;
}

int dump(const cart::Tail& tail, const std::string& host_path, double bytes_per_second) {
    cart::Bytes cartridge;
    mode_t mode = 0;
    std::string problem;
    if (!cart::may_replace(host_path, problem)) {
        return complain(kRefused, tail.path + " cannot be written: " + problem + ": nothing was dumped");
    }
    {
        const cart::CartridgeTurn turn;
        if (::access(cart::kCartridgeFile, F_OK) != 0) {
            return complain(kRefused, "the cartridge is empty (no CARTRIDGE.BIN here): send a ROM first");
        }
        if (!cart::read_regular_file(cart::kCartridgeFile, cart::kLargestCartridge, cartridge, mode, problem)) {
            return complain(kRefused, std::string("the cartridge cannot be read: ") + problem);
        }
    }
    // A file larger than any cartridge was not made by a send; the cartridge holds what fits.
    if (cartridge.size() > cart::kLargestCartridge) cartridge.resize(cart::kLargestCartridge);
    const cart::CartType* type = cart::find_type(tail.type);
    const size_t size = type->dump_size != 0 ? type->dump_size : cartridge.size();
    if (size == 0) return complain(kRefused, "the cartridge is empty: send a ROM first");
    std::printf("Type:   %s %s, %zu bytes\n", tail.type.c_str(), type->label, size);
    const size_t start = cart::dump_start(tail);
    if (tail.has_bank) std::printf("Read:   bank %02X at %04X, from byte %zu\n", tail.bank, tail.address, start);
    std::printf("File:   %s, %zu bytes\n", printable(tail.path).c_str(), size);
    std::fflush(stdout);
    cart::show_progress(stdout, "Reading", size, bytes_per_second);
    const cart::Bytes image = cart::dump_image(cartridge, start, size);
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (!cart::replace_file(host_path, bytes, mode, problem)) {
        return complain(kRefused, tail.path + " cannot be written: " + problem);
    }
    std::printf("Done.\n");
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit a write fails and the run says so, as on a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        const char* slash = std::strrchr(argv[0], '/');
        g_name = slash ? slash + 1 : argv[0];
    }
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        usage(stdout);
        return kDone;
    }
    cart::Tail tail;
    cart::TailError error;
    if (!cart::parse_tail(cart::split_tail(arguments), tail, error)) {
        return complain(kBadTail, error.piece.empty() ? error.reason : error.piece + ": " + error.reason);
    }
    double kilobytes_per_second;
    if (!read_speed(kilobytes_per_second)) {
        return complain(kBadTail, "TOLVANE_CART_SPEED is KB per second, a whole number (0 for instant)");
    }
    std::string host_path, problem;
    if (!find_host_file(tail, host_path, problem)) return complain(kRefused, problem + ": nothing was transferred");
    print_header(tail, kilobytes_per_second);
    const double bytes_per_second = kilobytes_per_second * 1024 * (tail.fast ? kFastFactor : 1);
    return tail.send() ? send(tail, host_path, bytes_per_second) : dump(tail, host_path, bytes_per_second);
}
