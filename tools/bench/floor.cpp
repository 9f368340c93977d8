#include "bench/floor.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dos/listing.h"

namespace bench {

namespace {

struct LinuxDirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// The keys of the names from hash position `from` until the next entry would lie at `until`.
bool read_keys(const std::string& dir, uint64_t from, uint64_t until, std::vector<uint64_t>& keys) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    if (from != 0) ::lseek(fd, static_cast<off_t>(from), SEEK_SET);
    alignas(8) char buffer[32768];
    bool first = true;
    uint64_t next_at = 0;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + at);
            at += d->d_reclen;
            if (!first && next_at >= until) {
                ::close(fd);
                return true;
            }
            first = false;
            next_at = static_cast<uint64_t>(d->d_off);
            uint64_t key = 0;
            const size_t length = std::strlen(d->d_name);
            for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < length ? static_cast<uint8_t>(d->d_name[i]) : 0);
            keys.push_back(key);
        }
    }
    ::close(fd);
    return true;
}

}  // namespace

double floor_ms(const std::string& dir) {
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const unsigned count = platform::dos::detail::read_parts(fd);
    ::close(fd);
    std::vector<std::vector<uint64_t>> parts(count);
    const uint64_t span = (uint64_t{1} << 63) / count;
    std::vector<std::thread> threads;
    for (unsigned k = 1; k < count; ++k) {
        threads.emplace_back([&, k] { read_keys(dir, span * k, k + 1 == count ? UINT64_MAX : span * (k + 1), parts[k]); });
    }
    read_keys(dir, 0, count == 1 ? UINT64_MAX : span, parts[0]);
    for (std::thread& t : threads) t.join();
    std::vector<uint64_t> keys;
    for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    std::sort(keys.begin(), keys.end());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace bench
