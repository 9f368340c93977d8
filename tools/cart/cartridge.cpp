/*
 * Works out what a transfer stores and shows: the offset and padded image of a dump, the text
 * record of a send, and a progress bar paced by the clock. Nothing here opens the cartridge files.
 * show_progress moves no data; it redraws progress_line until the bytes would have gone at the
 * given speed.
 */
#include "cartridge.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace cart {

namespace {

constexpr size_t kBankSize = 4096;
constexpr int kBarWidth = 20;
// Redraws of the line per second: smooth enough, and few bytes on a slow terminal.
constexpr int kRedrawsPerSecond = 25;

}  // namespace

size_t dump_start(const Tail& tail) {
    if (!tail.has_bank) return 0;
    // Only the low 12 bits of the address count, so F800 and 1800 both give 2048 within the bank.
    return tail.bank * kBankSize + (tail.address % kBankSize);
}

Bytes dump_image(const Bytes& cartridge, size_t start, size_t size) {
    Bytes image(size, 0xFF);
    // This test keeps the subtraction below from wrapping; a start at or past the end gives an
    // image of FF alone.
    if (start < cartridge.size()) {
        const size_t count = std::min(size, cartridge.size() - start);
        std::copy_n(cartridge.begin() + static_cast<std::ptrdiff_t>(start), count, image.begin());
    }
    return image;
}

std::string send_record(const Tail& tail, size_t size, const std::string& host_path) {
    std::string text;
    text += "type=SEND\n";
    text += "size=" + std::to_string(size) + "\n";
    text += "port=LPT" + std::to_string(tail.port) + "\n";
    text += std::string("fast=") + (tail.fast ? "yes" : "no") + "\n";
    text += std::string("double=") + (tail.double_write ? "yes" : "no") + "\n";
    text += "address=" + (tail.has_address ? hex(tail.address, 4) : std::string("auto")) + "\n";
    text += "file=" + tail.path + "\n";
    text += "host=" + host_path + "\n";
    return text;
}

std::string progress_line(const char* verb, size_t done, size_t total) {
    // `done` must not exceed `total`, or the count of dots below wraps. With 8192 of 32768, 5 of
    // the 20 places are filled and the percentage is 25.
    const size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
    const size_t percent = total == 0 ? 100 : done * 100 / total;
    std::string line = verb;
    line += " [";
    line += std::string(filled, '#');
    line += std::string(kBarWidth - filled, '.');
    line += "] ";
    const std::string percent_text = std::to_string(percent) + "%";
    line += std::string(4 - std::min<size_t>(4, percent_text.size()), ' ') + percent_text;
    // The count keeps the width of the total, so a redraw covers the line before it.
    const std::string total_text = std::to_string(total);
    const std::string done_text = std::to_string(done);
    line += "  " + std::string(total_text.size() - std::min(total_text.size(), done_text.size()), ' ') + done_text;
    line += " of " + total_text + " bytes";
    return line;
}

void show_progress(std::FILE* out, const char* verb, size_t total, double bytes_per_second) {
    using Clock = std::chrono::steady_clock;
    if (bytes_per_second > 0) {
        const auto start = Clock::now();
        const auto step = std::chrono::microseconds(1000000 / kRedrawsPerSecond);
        auto due = start;
        for (;;) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // Progress comes from elapsed time, not from counting redraws, so a late wake-up skips
            // ahead instead of slowing the transfer.
            const size_t done = std::min(total, static_cast<size_t>(seconds * bytes_per_second));
            if (done >= total) break;
            std::fprintf(out, "\r%s", progress_line(verb, done, total).c_str());
            std::fflush(out);
            // Each deadline is 40 ms after the last deadline, not after the wake-up, so delays do
            // not add up.
            due += step;
            std::this_thread::sleep_until(due);
        }
    }
    std::fprintf(out, "\r%s\n", progress_line(verb, total, total).c_str());
    std::fflush(out);
}

}  // namespace cart
