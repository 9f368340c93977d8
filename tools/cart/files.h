// The files the virtual cartridge reads and writes. It reads only regular
// files, and it opens for writing only files it has just made: a dump and a
// send are written beside what they replace and renamed over it, so that a
// failure or an interruption leaves the old file whole and nothing ever
// writes into a FIFO or a device that holds a name.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "cartridge.h"
#include "platform/fd.h"
#include "types.h"

namespace cart {

// Reads a regular file (or one a link names) of at most `limit` bytes, one
// more when it is larger, and its permission bits. Anything else is refused
// by its kind ("not a file (a FIFO)") without being opened, so that nothing
// blocks and no device is woken.
bool read_regular_file(const std::string& path, size_t limit, Bytes& bytes, mode_t& mode, std::string& problem);

// Whether a dump may write into `path`: nothing holds the name, or a regular
// file or a link to one does. Otherwise `problem` names what holds it.
bool may_write_into(const std::string& path, std::string& problem);

// Whether replace_file(path) could make its file: what holds the name may be
// replaced, and the directory the file goes into takes a new one. Tried
// before a transfer, so that a dump is refused before it reads, not after.
bool may_replace(const std::string& path, std::string& problem);

// Writes `bytes` into a new file beside `path` (beside the file it links to),
// the hidden .NAME.PID-N.NEW, and renames it over it. The new file has the
// permission bits of `mode` at most, and none that the file it replaces
// lacked; it keeps that file's owner and group where this process may give
// them. A file this process could not write into is refused as a write into
// it would be. Hidden files that dead runs left beside it are removed first.
bool replace_file(const std::string& path, std::string_view bytes, mode_t mode, std::string& problem);

// CARTRIDGE.TXT's line that ties it to the bytes of CARTRIDGE.BIN.
std::string digest_line(std::string_view bytes);

// The cartridge, CARTRIDGE.BIN with CARTRIDGE.TXT, changes as one: the new
// record is renamed into place first, and that rename is the send; the new
// bytes follow it. A run that finds CARTRIDGE.BIN.NEW left by an interrupted
// send renames it into place when the record's digest line names its bytes
// and removes it otherwise; a CARTRIDGE.TXT.NEW left is always removed.
// Runs in one directory take turns through a lock on the directory itself.
class CartridgeTurn {
public:
    CartridgeTurn();  // waits for the turn, then finishes or undoes what a run before left

private:
    platform::Fd directory_;  // the turn lasts while it is open
};

// Replaces the cartridge with `rom` (permission bits of `mode` at most) and
// its `record`, whose digest line must be digest_line(rom). On failure both
// files are as they were and no new file is left.
bool store_cartridge(std::string_view rom, mode_t mode, const std::string& record, std::string& problem);

}  // namespace cart
