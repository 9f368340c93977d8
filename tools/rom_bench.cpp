// How long the ROM detector takes on the largest image the selector reads
// (144K of a headerless 7800 image, and with its 128-byte A78 header) and on
// the 2600 images whose signatures are searched furthest (no run found, so
// every list is read to the end).
//
//   rom_bench [rounds, default 2000]
//
// Prints one Markdown table; no figure is judged here.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rom/rom.h"
#include "support/rom_images.h"

namespace {

using namespace rom_images;

double Microseconds_Per_Call(const char* name, const Image& image, int rounds, std::string& verdict) {
    volatile std::size_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) sink = sink + rom::identify(name, image).type.size();
    const auto took = std::chrono::steady_clock::now() - start;
    const rom::Verdict v = rom::identify(name, image);
    verdict = (v.scheme.empty() ? std::string("unknown") : v.scheme) + " " + (v.type.empty() ? "-" : v.type);
    return std::chrono::duration<double, std::micro>(took).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    Image headerless = Filler(144 * K);
    Signed7800(headerless);
    A78Fields fields;
    fields.cart_type = 0x000A;  // SuperGame, ROM at $4000
    struct Row {
        const char* what;
        const char* name;
        Image image;
    };
    const Row rows[] = {
        {"7800, 144K headerless", "game.bin", headerless},
        {"7800, 144K with A78 header", "game.a78", WithA78Header(headerless, fields)},
        {"2600, 8K, no signature", "game.bin", Filler(8 * K)},
        {"2600, 16K, no signature", "game.a26", Filler(16 * K)},
        {"2600, 32K, no signature", "game.a26", Filler(32 * K)},
        {"2600, 64K, no signature", "game.a26", Filler(64 * K)},
        {"unknown, 144K unsigned", "game.bin", Filler(144 * K)},
    };
    std::printf("| Image | Verdict | Detection (µs per image, %d rounds) |\n|---|---|---|\n", rounds);
    for (const Row& r : rows) {
        std::string verdict;
        const double us = Microseconds_Per_Call(r.name, r.image, rounds, verdict);
        std::printf("| %s | %s | %.1f |\n", r.what, verdict.c_str(), us);
    }
    return 0;
}
