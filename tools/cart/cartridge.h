// The cartridge kept in a file: what a send leaves in it, what a dump reads
// from it, and the pace of a transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tail.h"

namespace cart {

using Bytes = std::vector<uint8_t>;

// The cartridge's bytes and the record beside them, in the current directory.
inline constexpr char kCartridgeFile[] = "CARTRIDGE.BIN";
inline constexpr char kRecordFile[] = "CARTRIDGE.TXT";

// A dump of a bank starts at bank x 4 KB plus the address's place in its
// 4 KB window: -n01 -wF800 starts at byte 6144.
size_t dump_start(const Tail& tail);
// `size` bytes of the cartridge from `start`; bytes past what was sent read as
// FF, as erased flash does.
Bytes dump_image(const Bytes& cartridge, size_t start, size_t size);
// The text of CARTRIDGE.TXT for a send of `size` bytes from the host file
// `host_path`, given as one line of text.
std::string send_record(const Tail& tail, size_t size, const std::string& host_path);

// Redraws "Sending [####....]  40%  ..." with carriage returns while the
// bytes go at `bytes_per_second`; 0 draws the finished line at once.
void show_progress(std::FILE* out, const char* verb, size_t total, double bytes_per_second);
// One line of the progress bar, without its carriage return.
std::string progress_line(const char* verb, size_t done, size_t total);

}  // namespace cart
