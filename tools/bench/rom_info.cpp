#include "bench/rom_info.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "bench/folder_runs.h"
#include "bench/measure.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
constexpr std::size_t K = 1024;
constexpr int kImages = 300;

// Sizes as a collection has them: mostly 4K and 8K games, some larger, a few
// of the largest boards.
std::size_t collection_size(std::mt19937& rng) {
    static const std::size_t kSizes[] = {2 * K,  4 * K,  4 * K,  4 * K,   4 * K,   8 * K,   8 * K,  8 * K,
                                         8 * K,  16 * K, 16 * K, 32 * K,  32 * K,  10 * K,  12 * K, 64 * K,
                                         4 * K,  8 * K,  16 * K, 128 * K, 256 * K, 512 * K, 4 * K,  8 * K};
    return kSizes[rng() % std::size(kSizes)];
}

Bytes random_image(std::size_t size, std::mt19937& rng) {
    Bytes image(size);
    for (unsigned char& b : image) b = static_cast<unsigned char>(rng());
    return image;
}

// One 6502 instruction as a game's code has them: loads and stores to the
// TIA, RAM and the cartridge's window (its hotspots among them), branches,
// calls and the rest, weighted roughly as they fall.
void instruction(Bytes& out, std::mt19937& rng) {
    const unsigned pick = rng() % 100;
    const auto byte = [&] { return static_cast<unsigned char>(rng()); };
    const auto in_window = [&] { return static_cast<unsigned char>(0xF0 | (rng() & 0x0F)); };
    if (pick < 18) out.insert(out.end(), {0xA9, byte()});                            // LDA #
    else if (pick < 34) out.insert(out.end(), {0x85, static_cast<unsigned char>(rng() & 0xBF)});  // STA zp
    else if (pick < 44) out.insert(out.end(), {0xA5, static_cast<unsigned char>(0x80 | (rng() & 0x7F))});
    else if (pick < 52) out.insert(out.end(), {0xAD, byte(), in_window()});          // LDA abs
    else if (pick < 57) out.insert(out.end(), {0x8D, byte(), in_window()});          // STA abs
    else if (pick < 62) out.insert(out.end(), {0xB9, byte(), in_window()});          // LDA abs,Y
    else if (pick < 67) out.insert(out.end(), {0x20, byte(), in_window()});          // JSR
    else if (pick < 70) out.insert(out.end(), {0x4C, byte(), in_window()});          // JMP
    else if (pick < 80) out.insert(out.end(), {static_cast<unsigned char>(0x10 + 0x20 * (rng() % 8)), byte()});
    else if (pick < 83) out.insert(out.end(), {0xAD, static_cast<unsigned char>(0xF6 + rng() % 4), 0x1F});  // a hotspot
    else out.push_back(static_cast<unsigned char>(std::array<unsigned char, 8>{0xCA, 0x88, 0xE8, 0xC8, 0x60, 0xEA, 0x18,
                                                                               0x38}[rng() % 8]));
}

// 4K banks of code, then tables of graphics (many zeros), then $FF to the
// vectors, which point into the bank.
Bytes real_shaped_image(std::size_t size, std::mt19937& rng) {
    Bytes image;
    image.reserve(size);
    const std::size_t bank = std::min<std::size_t>(size, 4 * K);
    while (image.size() < size) {
        Bytes b;
        const std::size_t code = bank * (50 + rng() % 30) / 100, tables = bank * (10 + rng() % 20) / 100;
        while (b.size() < code) instruction(b, rng);
        while (b.size() < code + tables) b.push_back(rng() % 3 == 0 ? static_cast<unsigned char>(rng()) : 0);
        b.resize(bank - 4, 0xFF);
        b.insert(b.end(), {0x00, 0xF0, 0x00, 0xF0});
        image.insert(image.end(), b.begin(), b.end());
    }
    image.resize(size);
    return image;
}

void write(const fs::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// The set's files, made once.
std::vector<std::string> image_set(const fs::path& dir, bool real_shaped) {
    std::mt19937 rng(real_shaped ? 7800 : 2600);
    std::vector<std::string> files;
    const bool made = fs::exists(dir);
    fs::create_directories(dir);
    for (int i = 0; i < kImages; ++i) {
        const std::size_t size = collection_size(rng);
        char name[32];
        std::snprintf(name, sizeof name, "game%03d.%s", i, i % 3 == 0 ? "a26" : "bin");
        files.push_back((dir / name).string());
        if (!made) write(dir / name, real_shaped ? real_shaped_image(size, rng) : random_image(size, rng));
    }
    return files;
}

std::uintmax_t total_bytes(const std::vector<std::string>& files) {
    std::uintmax_t total = 0;
    for (const std::string& f : files) total += fs::file_size(f);
    return total;
}

// System calls a file of a run, by strace's count; -1 without strace.
double calls_a_file(const std::string& program, const std::vector<std::string>& files, const fs::path& root) {
    if (!on_path("strace")) return -1;
    const fs::path counts = root / "strace-counts";
    std::vector<std::string> argv = {"strace", "-f", "-c", "-o", counts.string(), program, "--json", "info"};
    argv.insert(argv.end(), files.begin(), files.end());
    if (!run_ms(argv)) return -1;
    std::ifstream in(counts);
    for (std::string line; std::getline(in, line);) {
        if (line.find(" total") == std::string::npos) continue;
        std::istringstream words(line);
        double percent = 0, seconds = 0, usecs = 0, calls = 0;
        words >> percent >> seconds >> usecs >> calls;
        return calls / static_cast<double>(files.size());
    }
    return -1;
}

}  // namespace

void rom_info_figures(const std::string& program, const fs::path& root, int rounds) {
    // The reference's database is read once and kept; the bench keeps it with its own files.
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    std::printf("\n### tolvane info beside md5sum, %d images a set (goal: ×2 at most)\n\n", kImages);
    std::printf("| Images | bytes | md5sum | tolvane --json info | ratio | system calls a file |\n|---|---|---|---|---|---|\n");
    for (const bool real_shaped : {false, true}) {
        const std::vector<std::string> files = image_set(root / (real_shaped ? "real-shaped" : "random"), real_shaped);
        std::vector<std::string> md5sum = {"md5sum"}, info = {program, "--json", "info"};
        md5sum.insert(md5sum.end(), files.begin(), files.end());
        info.insert(info.end(), files.begin(), files.end());
        run_ms(info);  // the page cache and the database's cache, warm
        run_ms(md5sum);
        Spread a, b;
        for (int r = 0; r < rounds * 10; ++r) {
            if (auto ms = run_ms(md5sum)) a.ms.push_back(*ms);
            if (auto ms = run_ms(info)) b.ms.push_back(*ms);
        }
        const double calls = calls_a_file(program, files, root);
        std::printf("| %s | %s | %s | %s | ×%.2f | %s |\n", real_shaped ? "real-shaped" : "random",
                    fmt("%.1f MB", static_cast<double>(total_bytes(files)) / 1e6).c_str(), a.cell().c_str(),
                    b.cell().c_str(), b.at(0.5) / a.at(0.5), calls < 0 ? "–" : fmt("%.1f", calls).c_str());
    }
    std::fflush(stdout);
}

}  // namespace bench
