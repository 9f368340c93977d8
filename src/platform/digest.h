// Digests of a file's bytes as the field quotes them: MD5 (libmd) and CRC-32
// (zlib), fed piece by piece so that a file need not be held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Digest {
public:
    Digest();
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void add(const void* bytes, std::size_t count);
    // 32 lower-case hexadecimal digits, and 8 for the CRC-32; the MD5 may be
    // asked once, after the last add.
    std::string md5_hex();
    std::string crc32_hex() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
