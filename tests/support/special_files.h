// Names held by what is no file: the targets a dump must refuse without
// opening them, each made at a path of the test's choosing.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace special_files {

namespace fs = std::filesystem;

// A loop device over a small file of the test's, when the machine lets the
// test make one (empty `device` otherwise); detached at the end.
struct LoopDevice {
    std::string device;
    fs::path backing;
    static constexpr size_t kSize = 65536;
    explicit LoopDevice(const fs::path& file) : backing(file) {
        std::ofstream(backing, std::ios::binary) << std::string(kSize, 'L');
        const std::string command = "losetup -f --show '" + backing.string() + "' 2>/dev/null";
        if (std::FILE* out = ::popen(command.c_str(), "r")) {
            char line[256] = "";
            if (std::fgets(line, sizeof line, out) != nullptr) device = std::string(line, std::strcspn(line, "\n"));
            ::pclose(out);
        }
    }
    ~LoopDevice() {
        if (!device.empty()) (void)std::system(("losetup -d " + device).c_str());
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    // Whether a write reached the device.
    bool untouched() const {
        std::ifstream in(backing, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) ==
               std::string(kSize, 'L');
    }
};

inline bool make_socket(const fs::path& at) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || at.string().size() >= sizeof address.sun_path) return false;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", at.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

struct Node {
    const char* kind;  // as the refusal names it
    bool made;         // false: the machine cannot make this one here
};

// Makes each kind of node at `at` in turn (removing the one before) and
// calls check(node) for it. A block device is a link to `loop`'s device.
template <typename Check>
void for_each_node(const fs::path& at, const LoopDevice& loop, Check check) {
    const auto fresh = [&at] {
        std::error_code ignored;
        fs::remove(at, ignored);
    };
    std::error_code failed;
    fresh();
    check(Node{"a FIFO", ::mkfifo(at.c_str(), 0644) == 0});
    fresh();
    fs::create_symlink("/dev/null", at, failed);
    check(Node{"a character device", !failed});
    fresh();
    if (!loop.device.empty()) fs::create_symlink(loop.device, at, failed);
    check(Node{"a block device", !loop.device.empty() && !failed});
    fresh();
    check(Node{"a socket", make_socket(at)});
    fresh();
    fs::create_symlink("NOWHERE.BIN", at, failed);
    check(Node{"a link to nothing", !failed});
    fresh();
}

}  // namespace special_files
