/*
 * Every piece given to add goes through an MD5 context and a running CRC-32 held in one private
 * state, which the hex methods turn into text.
 */
#include "platform/digest.h"

#include <md5.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace platform {

struct Digest::State {
    MD5_CTX md5;
    uLong crc = crc32(0L, Z_NULL, 0);
};

Digest::Digest() : state_(std::make_unique<State>()) { MD5Init(&state_->md5); }
Digest::~Digest() = default;

void Digest::add(const void* bytes, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    MD5Update(&state_->md5, p, count);
    // zlib counts in uInt: feed it in pieces that fit.
    while (count > 0) {
        // The 1 GiB cap fits a 32-bit uInt: 2.5 GiB goes as 1, 1 and 0.5 GiB, each continuing the
        // last CRC.
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
        state_->crc = crc32(state_->crc, p, piece);
        p += piece;
        count -= piece;
    }
}

std::string Digest::md5_hex() {
    std::uint8_t sum[MD5_DIGEST_LENGTH];
    MD5Final(sum, &state_->md5);
    std::string hex;
    char pair[3];
    for (std::uint8_t b : sum) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

std::string Digest::crc32_hex() const {
    char hex[9];
    // Zero padding keeps eight digits: 0x1A2B gives 00001a2b.
    std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(state_->crc & 0xFFFFFFFFul));
    return hex;
}

}  // namespace platform
