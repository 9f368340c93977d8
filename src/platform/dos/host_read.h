// A host file read by its host path, beside the DOS layer's own handles: for
// the command line's info, which tells a file wherever it is, on a drive or
// not. A file is looked at before it is opened, so that no device or FIFO is
// ever opened, and read in one call when it has not grown since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::dos {

struct HostFile {
    enum class Result { file, too_large, missing, directory, not_a_file, locked, failed };
    Result result = Result::failed;
    std::string kind;          // not_a_file: "a FIFO", "a character device", "a link to nothing", ...
    int error = 0;             // failed: the host's errno
    std::uint64_t size = 0;    // the file's size; too_large: as measured, 0 when it grew past the limit as it was read
    std::vector<std::uint8_t> bytes;  // file: all of it; too_large: its first `head` bytes
};

// The regular file at `path` (a link is followed), whole when it holds
// `limit` bytes or fewer, else its first `head` bytes. A file a writer holds
// locked, as the DOS layer's writers lock theirs, is not read (locked); the
// read holds a shared lock, so that no such writer starts meanwhile.
HostFile read_host_file(const std::string& path, std::size_t limit, std::size_t head);

}  // namespace platform::dos
