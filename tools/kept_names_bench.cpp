// What keeping a big directory's DOS names costs: a directory of long names
// (each under an alias) is listed, changed and listed again, which keeps
// every alias of the first listing for the rest of the run.
//
//   kept_names_bench [entries, default 250000] [scratch directory, default /tmp]
//
// Prints the time the second listing took, the time keeping the names takes
// alone (new, then all kept already), and the peak memory (VmHWM) of the
// cycle; no figure is judged here.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/internal.h"
#include "platform/dos/listing.h"
#include "platform/runtime.h"

namespace dd = platform::dos::detail;

namespace {

long Status_Kilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

double Milliseconds_Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    platform::set_allocator_policy();  // the program's, for its figures
    const long entries = argc > 1 ? std::max(1L, std::atol(argv[1])) : 250000;
    const std::string scratch = argc > 2 ? argv[2] : "/tmp";
    const std::string dir = scratch + "/kept_names_bench." + std::to_string(::getpid());
    std::filesystem::create_directory(dir);
    for (long i = 0; i < entries; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "a long rom name %06ld.bin", i);
        const int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) ::close(fd);
    }
    const long before_kb = Status_Kilobytes("VmRSS");

    int host_errno = 0;
    auto start = std::chrono::steady_clock::now();
    std::shared_ptr<const dd::Listing> listing = dd::list_directory(dir, host_errno);
    const double first_ms = Milliseconds_Since(start);
    if (!listing) {
        std::fprintf(stderr, "kept_names_bench: cannot list %s (errno %d)\n", dir.c_str(), host_errno);
        return 1;
    }
    const size_t listed = listing->size();
    const long first_peak_kb = Status_Kilobytes("VmHWM");
    listing.reset();

    const int fd = ::open((dir + "/a new file.bin").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) ::close(fd);
    start = std::chrono::steady_clock::now();
    listing = dd::list_directory(dir, host_errno);  // keeps the first listing's names, reads anew
    const double reopen_ms = Milliseconds_Since(start);
    const long peak_kb = Status_Kilobytes("VmHWM");
    const long after_kb = Status_Kilobytes("VmRSS");

    // Keeping the names alone, a second time over in another directory's name.
    start = std::chrono::steady_clock::now();
    dd::keep_names(dir + "/again", listing->size(), [&](size_t i) { return listing->host_name(i); },
                   [&](size_t i) { return listing->dos_name(i); });
    const double keep_ms = Milliseconds_Since(start);
    const long kept_kb = Status_Kilobytes("VmRSS") - after_kb;
    // And again, when every name is kept already.
    start = std::chrono::steady_clock::now();
    dd::keep_names(dir + "/again", listing->size(), [&](size_t i) { return listing->host_name(i); },
                   [&](size_t i) { return listing->dos_name(i); });
    const double again_ms = Milliseconds_Since(start);

    listing.reset();
    std::filesystem::remove_all(dir);
    std::printf("| Entries | first listing | reopen after a change | keeping the names alone | their memory | "
                "keeping them again | RSS before | VmHWM of one listing | VmHWM of the cycle |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    std::printf("| %zu | %.0f ms | %.0f ms | %.0f ms | %.1f MB | %.0f ms | %.1f MB | %.1f MB | %.1f MB |\n", listed,
                first_ms, reopen_ms, keep_ms, kept_kb / 1024.0, again_ms, before_kb / 1024.0, first_peak_kb / 1024.0,
                peak_kb / 1024.0);
    return 0;
}
